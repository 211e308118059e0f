#pragma once
// The job's users page: all users on the left, the job's roles with their users on the right.
// Users dragged onto a role get it (stored at once, logged for the job and for the user); a
// right-click on the roles opens "Eliminar usuario(s) del rol", which takes the selected users
// from their roles after a confirmation. Template configuration is for editors only.

#include <core/users/varn_roles.h>

#include <webui/WModelIndex.h>
#include <webui/WObject.h>

#include <memory>
#include <set>
#include <string>

class C_Varnex_Job;
class varn_qmv_job_users_roles_tree;
class varn_users_table;
namespace webui {
class WMouseEvent;
class WPopupMenu;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_users : public webui::WObject {
 public:
  explicit qmk_jobcfg_users(C_Varnex_Job* job);
  ~qmk_jobcfg_users() override;

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  // Once per user dropped on a role.
  void handle_add_user_to_role_model(varn_roles role, const std::string& user_id);
  // Opens the menu on a right-click; other buttons do nothing.
  void handle_mouse_up(const webui::WModelIndex& index, const webui::WMouseEvent& event);
  // Takes every selected user from its role, after "¿Está seguro?".
  void handle_remove_user_from_rol();

  // The descriptions of the activity entries: "AddUserToRole" ("/rol:<role>/username:<name>",
  // for the job and for the user), "RemoveUserFromRole" for the job ("rol:<role>/username:<name>")
  // and for the user ("job:<job id>/rol:<role>/username:<name>").
  static std::string AddedText(const std::string& role, const std::string& user_name);
  static std::string RemovedJobText(const std::string& role, const std::string& user_name);
  static std::string RemovedUserText(const std::string& job_id, const std::string& role, const std::string& user_name);

 private:
  // Takes the user of the tree's row from its role; false when the core refused.
  bool RemoveUserRow(const webui::WModelIndex& index);
  void LogForJobAndUser(const std::string& activity, const std::string& job_text, const std::string& user_id,
                        const std::string& user_text);

  C_Varnex_Job* job;
  std::unique_ptr<varn_qmv_job_users_roles_tree> roles_tree;
  std::unique_ptr<varn_users_table> users_table;
  std::set<webui::WModelIndex> removing;
  std::unique_ptr<webui::WPopupMenu> menu;
};
