#pragma once
// The roles of a job with the users who hold them: six role items in a fixed order, each
// with its state from the job parameters and expanded with its users by name. Roles take
// drops of users (the view's user_dropped); users can be selected, several at once.

#include "qmv_tree_qmv_job_user_roles.h"

#include <core/users/varn_roles.h>

#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class C_Varnex_Job;
class qmv_user;
namespace webui {
class WLength;
class WStandardItem;
}  // namespace webui

// The tree's model: a standard item model.
class qmv_job_user_roles_Model_tree : public webui::WStandardItemModel {};

class varn_qmv_job_users_roles_tree : public webui::WObject {
 public:
  // A role item of the tree: the role, its text (Spanish key), the job parameter of its
  // state with the default (none for the batch creators), its key and icon.
  struct RoleRow {
    varn_roles role;
    const char* text;
    const char* state_param;
    const char* state_default;
    const char* icon;
  };
  static const std::vector<RoleRow>& RoleRows();
  // The role item's text: the role's text followed by "(Activo)" when the state's value
  // ("stored", else the default) is "1", else "(Inactivo)"; no state for a row without one.
  static std::string RoleItemText(const RoleRow& row, const std::optional<std::string>& stored,
                                  const std::function<std::string(const std::string&)>& translate);
  // The icon of a user item by user type ("" for none).
  static std::string UserTypeIcon(const std::string& type);

  explicit varn_qmv_job_users_roles_tree(C_Varnex_Job* job);
  ~varn_qmv_job_users_roles_tree() override;

  std::unique_ptr<qmv_tree_qmv_job_user_roles> CreateView();
  qmv_tree_qmv_job_user_roles* view() const { return view_; }
  qmv_job_user_roles_Model_tree& model() const { return *model_; }
  int Populate();
  int PopulateRole(webui::WStandardItem* role_item, const std::string& role_key);
  void add_item_to_model(varn_roles role, const std::string& user_id);
  void Handle_ColumnResized(int column, const webui::WLength& width);

 private:
  void ReadRole(webui::WStandardItem* role_item, const std::string& role_key);

  std::shared_ptr<qmv_job_user_roles_Model_tree> model_;
  qmv_tree_qmv_job_user_roles* view_ = nullptr;
  C_Varnex_Job* job_;
  std::array<webui::WStandardItem*, 6> role_items_{};  // roles 1 to 6
};
