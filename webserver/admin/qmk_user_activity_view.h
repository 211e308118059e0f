#pragma once
// The user activity monitor ("/sysmonitor"), administrators only: one user's activity at a
// time, newest first, with a user picker (every user but the system account, starting on the
// signed-in user), a refresh button and a search box applied one second after the last key.
// Opening it writes "ViewUserActivity"; every handler first checks that the signed-in user
// is still an active administrator.

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <map>
#include <memory>
#include <string>

namespace webui {
class WComboBox;
class WLineEdit;
class WPushButton;
class WTimer;
class WToolBar;
class WWidget;
}  // namespace webui

class varn_UsrActivity_Table;

class qmk_user_activity_view : public qmk_screen, public webui::WObject {
 public:
  qmk_user_activity_view();
  ~qmk_user_activity_view() override;

  // Builds the screen into the dispatcher's layout; always nonzero.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void Handle_SearchBoxKey();
  void Handle_SearchTimer();
  void Handle_UserChanged();
  void Handle_Refresh();

 private:
  std::unique_ptr<webui::WToolBar> ToolBar();
  void FillUserPicker();
  // The id of the picker's user (the signed-in user's without a picker).
  std::string SelectedUserId() const;
  void Fill();

  std::unique_ptr<varn_UsrActivity_Table> activity_table_;
  webui::WWidget* activity_view_ = nullptr;
  webui::WLineEdit* search_box_ = nullptr;
  webui::WPushButton* refresh_button_ = nullptr;
  webui::WComboBox* user_picker_ = nullptr;
  std::string search_text_;
  std::unique_ptr<webui::WTimer> search_timer_;
  std::map<std::string, std::string> user_ids_;  // name → id
};
