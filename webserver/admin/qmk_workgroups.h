#pragma once
// Users and sessions administration ("/WorkGroups"), administrators only: the users list
// with create, edit, entities, delete and cloud options, and below it the live sessions
// with refresh, end, message and batch request. Every handler first checks that the
// signed-in user is still an active administrator.

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <memory>
#include <optional>
#include <string>

namespace webui {
class WLineEdit;
class WPushButton;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class varn_sessions_table;
class varn_users_table;

class qmk_workgroups : public qmk_screen, public webui::WObject {
 public:
  qmk_workgroups();
  ~qmk_workgroups() override;

  // Builds the screen into the dispatcher's layout; always nonzero.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void Refresh();
  void deleteUser();
  void EditUser();
  void EditEntities();
  void cloudManagment();
  void NewUser();
  void RefreshSessions();
  void KillSessions();
  void SendSessionMessage();
  void RequestSessionBatch();

 private:
  std::unique_ptr<webui::WToolBar> UsersToolBar();
  std::unique_ptr<webui::WToolBar> SessionsToolBar();
  // The id of the one selected user; none (after telling the user) otherwise.
  std::optional<std::string> SelectedUserId();
  // Each selected session's row number.
  std::vector<int> SelectedSessionRows() const;

  std::unique_ptr<varn_users_table> users_table_;
  std::unique_ptr<varn_sessions_table> sessions_table_;
  webui::WLineEdit* filter_box_ = nullptr;
};
