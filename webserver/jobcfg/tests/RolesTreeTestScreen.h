#pragma once
// A test-only screen in the dashboard's slot of the job configuration's test server: the
// users-by-role tree of a job beside a table of users whose rows drag as "varn_user" and a
// table of batches whose rows drag as another kind. Each user_dropped of the tree adds the
// user under the role (as the users page does once it has stored the role) and is written to
// the "dropped" line (role key and user name); the tree's selection is written to the "selection" line.

#include <webserver/session/qmk_screen.h>

#include <core/job/C_Varnex_Job.h>

#include <map>
#include <memory>
#include <string>

class varn_qmv_job_users_roles_tree;
namespace webui {
class WHBoxLayout;
class WText;
}  // namespace webui

class RolesTreeTestScreen : public qmk_screen {
 public:
  explicit RolesTreeTestScreen(std::string job_id);
  ~RolesTreeTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void AddUsersTable(webui::WHBoxLayout* row);
  void AddBatchesTable(webui::WHBoxLayout* row);
  void AddTree(webui::WHBoxLayout* row);
  void UserDropped(int role, const std::string& user_id);
  void SelectionChanged();

  std::string job_id_;
  std::unique_ptr<C_Varnex_Job> job_;
  std::unique_ptr<varn_qmv_job_users_roles_tree> tree_;
  std::map<std::string, std::string> user_names_;  // by user id
  webui::WText* dropped_ = nullptr;
  webui::WText* selection_ = nullptr;
};
