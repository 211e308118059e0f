/*
 * Shows a form for a new password and stores the password after spending the link's code. createUI
 * must run first: it keeps the user id and the code and lets BindFields set the field pointers
 * that ChangePassword uses. The submit button and the enter key lead to ChangePassword, cancel to
 * GoToLogin. An entry that fails a check, or a refused code, is reported in the info line and
 * leaves the form open.
 */
#include "qmk_user_password_reset.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include "qmk_account_panel.h"

#include <core/log/CNFLogAv.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

namespace {

// BindFields fills the plain names in this template; the id function that joins each label to its
// field is added by createUI.
constexpr const char* kFormTemplate =
    "<form role=\"form\" style=\"width:380px\"><div class=\"form-horizontal\">"
    "<div class=\"form-group\"><h4 style=\"text-align:center\">${register_message}</h4></div>"
    "<div class=\"form-group\">&nbsp;</div>"
    "<div class=\"form-group\"><label for=\"${id:password}\">${pwdlabel}</label>${password}</div>"
    "<div class=\"form-group\"><label for=\"${id:password2}\">${pwdlabel2}</label>${password2}</div>"
    "<div class=\"form-group centered\">${info}</div>"
    "<div class=\"form-group centered\"><br/>${submit-button} ${cancel-button}</div>"
    "</div></form>";

// Compared with size(), which counts bytes: "12345" is refused and "123456" passes.
constexpr size_t kMinimumPasswordLength = 6;

}  // namespace

void qmk_user_password_reset::createUI(const qmk_acc_actions& record, const std::string& code) {
  CNFLogAv log("varn_qmv.exe", "qmk_user_password_reset::createUI");
  user_id = record.user_id();
  code_ = code;
  auto panel = qmk_account_panel(app_);
  panel->setObjectName("qmk_user_password_reset");
  auto form = std::make_unique<webui::WTemplate>(kFormTemplate);
  form->addFunction("id", &webui::WTemplate::Functions::id);
  BindFields(*form);
  // shared_from_this needs an object already owned by a shared_ptr and throws std::bad_weak_ptr
  // otherwise, so createUI cannot be called on a stack object. The class keeps only plain pointers
  // to the widgets, so the shared pointers in the handlers form no cycle.
  auto self = shared_from_this();
  form->enterPressed().connect([self] { self->ChangePassword(); });
  panel->setCentralWidget(std::move(form));
  app_.root()->addWidget(std::move(panel));
  password_edit->setFocus();
}

void qmk_user_password_reset::BindFields(webui::WTemplate& form) {
  form.bindString("register_message", qmk_loc(app_, "Resetear contraseña"), webui::TextFormat::Plain);
  // The form owns the fields; the members only point to them and are valid as long as the form
  // exists.
  password_edit = form.bindWidget("password", qmk_account_password_field("password", qmk_loc(app_, "Escriba clave")));
  password2_edit =
      form.bindWidget("password2", qmk_account_password_field("password2", qmk_loc(app_, "Repetir clave")));
  form.bindString("pwdlabel", qmk_loc(app_, "Clave:"), webui::TextFormat::Plain);
  form.bindString("pwdlabel2", qmk_loc(app_, "Repetir clave:"), webui::TextFormat::Plain);
  auto self = shared_from_this();
  auto* submit = form.bindNew<webui::WPushButton>("submit-button", qmk_loc(app_, "Cambiar contraseña"));
  submit->setObjectName("submit-button");
  submit->setDefault(true);
  submit->clicked().connect([self] { self->ChangePassword(); });
  auto* cancel = form.bindNew<webui::WPushButton>("cancel-button", qmk_loc(app_, "Cancelar"));
  cancel->setObjectName("cancel-button");
  cancel->clicked().connect([self] { self->GoToLogin(); });
  info_text = form.bindNew<webui::WText>("info", "", webui::TextFormat::Plain);
  info_text->setObjectName("info");
}

void qmk_user_password_reset::ChangePassword() {
  CNFLogAv log("varn_qmv.exe", "qmk_user_password_reset::ChangePassword");
  const std::string password = password_edit->text();
  // Length and equality are checked before the code is spent, so a typing mistake leaves the link
  // usable for another try.
  if (password.size() < kMinimumPasswordLength) {
    qmk_account_message(*info_text, qmk_loc(app_, "Clave de acceso demasiado corta"));
    password_edit->setFocus();
    return;
  }
  if (password != password2_edit->text()) {
    qmk_account_message(*info_text, qmk_loc(app_, "Clave de acceso no coincide"));
    password_edit->setFocus();
    return;
  }
  // The link may have been used or may have expired since the page opened.
  if (!qmk_acc_actions(app_.client()).set_acc_completed(code_)) {
    // A refused code ends the attempt before change_user_password is reached, so the old password
    // stays in force.
    qmk_account_message(*info_text, qmk_loc(app_, "El enlace ya no es válido."));
    return;
  }
  qmv_user account(app_.client());
  if (!account.change_user_password(user_id, password)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "the new password was not stored");
    return;
  }
  qmv_user::log_user_activity(app_.client(), user_id, "CloudUserPasswordReset: " + user_id, "", 5, "", "", 0);
  // An earlier refusal no longer holds once the password is changed.
  info_text->setText("");
  webui::WMessageBox::show(qmk_loc(app_, "Acción"), qmk_loc(app_, "Su contraseña ha sido cambiada."),
                           webui::StandardButton::Ok);
  GoToLogin();
}

void qmk_user_password_reset::GoToLogin() { qmk_account_go_to_login(app_); }
