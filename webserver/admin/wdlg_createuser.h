#pragma once
// The dialog in which an administrator creates an account: name, full name, e-mail,
// password twice, type and the two visibility restrictions, with a verdict under each
// field; "Crear" is enabled only while every check passes. A created account gets the
// welcome mail (without the password) and an activity record; done() then tells the caller.

#include "wdlg_user_form.h"

#include <webui/Signal.h>
#include <webui/WDialog.h>

#include <string>

class wdlg_createuser : public webui::WDialog {
 public:
  explicit wdlg_createuser(const std::string& title);
  ~wdlg_createuser() override;

  bool ShowDialog();
  void CheckFields();
  void saveUser();
  void handleFinish();

  webui::Signal<>& done() { return done_; }

 private:
  // The welcome mail's body for the new account.
  std::string WelcomeText(const std::string& name, const std::string& fullname, const std::string& email,
                          const std::string& type) const;

  webui::WLineEdit* name_ = nullptr;
  webui::WLineEdit* fullname_ = nullptr;
  webui::WLineEdit* email_ = nullptr;
  webui::WLineEdit* password_ = nullptr;
  webui::WLineEdit* repeat_ = nullptr;
  webui::WComboBox* type_ = nullptr;
  wdlg_user_form::Restrictions restrictions_;
  webui::WText* name_hint_ = nullptr;
  webui::WText* email_hint_ = nullptr;
  webui::WText* password_hint_ = nullptr;
  webui::WPushButton* create_ = nullptr;
  webui::Signal<> done_;
};
