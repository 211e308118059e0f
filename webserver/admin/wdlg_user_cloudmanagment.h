#pragma once
// The dialog in which an administrator looks after a cloud user's resources: name, e-mail,
// database and folder, with the folder's create-from-seed and delete actions. Both act only
// on a folder strictly inside the cloud directory. The database actions and the folder
// check are shown disabled: they do nothing in this system.

#include <webui/WDialog.h>

#include <string>

namespace webui {
class WContainerWidget;
class WPushButton;
}  // namespace webui

class qmv_user;

class wdlg_user_cloudmanagment : public webui::WDialog {
 public:
  // With `owns` the dialog deletes the user object when it goes.
  wdlg_user_cloudmanagment(qmv_user* user, bool owns, const std::string& title);
  ~wdlg_user_cloudmanagment() override;

  bool ShowDialog();
  void handleOk();
  void handleFinish();
  void CreateUserFolder();
  void DeleteUserFolder();

 private:
  webui::WPushButton* AddAction(webui::WContainerWidget& cell, const std::string& tooltip, const std::string& icon,
                                const std::string& name);

  qmv_user* user_;
  bool owns_;
};
