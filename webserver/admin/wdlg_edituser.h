#pragma once
// The dialog in which an account is changed: full name, e-mail, an optional new password,
// the type and the two visibility restrictions, with the user's permissions and variables
// behind two buttons. Administrators change everything (the accounts "admin" and "system"
// keep their type); any other signed-in user changes the own full name, e-mail and
// password only, whatever the browser sends. done() follows a successful save.

#include "wdlg_user_form.h"

#include <webui/Signal.h>
#include <webui/WDialog.h>

#include <string>

class wdlg_edituser : public webui::WDialog {
 public:
  // With `owns` the dialog deletes the user object when it goes.
  wdlg_edituser(qmv_user* user, bool owns, const std::string& title);
  ~wdlg_edituser() override;

  bool ShowDialog();
  void CheckFields();
  void saveUser();
  void handleFinish();
  // The permissions and the user variables, each in a modal dialog stored change by change.
  void handle_userPermissions();
  void handle_userVariables();

  webui::Signal<>& done() { return done_; }

 private:
  // True when the signed-in user may change type, restrictions, permissions and variables
  // (read from the database again). A user who is not may still edit the own account.
  bool MayAdminister();
  bool TypeIsFixed() const;

  qmv_user* user_;
  bool owns_;
  webui::WLineEdit* name_ = nullptr;
  webui::WLineEdit* fullname_ = nullptr;
  webui::WLineEdit* email_ = nullptr;
  webui::WLineEdit* password_ = nullptr;
  webui::WLineEdit* repeat_ = nullptr;
  webui::WComboBox* type_ = nullptr;
  bool type_chosen_ = false;  // the combo box was changed by the user
  wdlg_user_form::Restrictions restrictions_;
  webui::WText* email_hint_ = nullptr;
  webui::WText* password_hint_ = nullptr;
  webui::WPushButton* save_ = nullptr;
  webui::Signal<> done_;
};
