/*
 * Shows the form for a new user and, once confirmed, creates the account, stores its restrictions,
 * mails a welcome text and logs the event. ShowDialog builds the fields and has to run first,
 * since it sets the widget pointers the other methods use. CheckFields turns the fields' state
 * into the enabled or disabled state of create_, and saveUser goes by that state after running the
 * check once more.
 */
#include "wdlg_createuser.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_db.h>
#include <core/log/CNFLogAv.h>
#include <core/mail/qmk_mail.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

using namespace wdlg_user_form;

namespace {

constexpr int kCreateTypes = 4;  // the create dialog offers no "Cloud"
constexpr int kEditorEntry = 1;

// Dereferences the instance untested, so the helpers and the methods using them need a running
// application.
qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

}  // namespace

wdlg_createuser::wdlg_createuser(const std::string& title) : webui::WDialog(title) {
  CNFLogAv log("varn_qmv.exe", "wdlg_createuser::wdlg_createuser");
  setObjectName("wdlg_createuser");
}

wdlg_createuser::~wdlg_createuser() = default;

bool wdlg_createuser::ShowDialog() {
  setWidth(webui::WLength(480));
  auto* box = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  auto grid = std::make_unique<webui::WGridLayout>();
  name_ = AddField(*grid, 0, "Nombre:", "name");
  name_hint_ = AddHint(*grid, 1, "Insertar nombre usuario", "name_hint");
  fullname_ = AddField(*grid, 2, "Nombre completo:", "fullname");
  AddHint(*grid, 3, "Opcional", "fullname_hint");
  email_ = AddField(*grid, 4, "Email:", "email");
  email_hint_ = AddHint(*grid, 5, "Insertar email", "email_hint");
  password_ = AddField(*grid, 6, "Clave:", "password", true);
  password_hint_ = AddHint(*grid, 7, "Insertar clave usuario", "password_hint");
  repeat_ = AddField(*grid, 8, "Repetir clave:", "repeat", true);
  // Row 9 stays empty: the repeated password has no hint of its own, as password_hint_ speaks for
  // both password fields.
  type_ = AddTypeRow(*grid, 10, "User type:", kCreateTypes);
  type_->setCurrentIndex(kEditorEntry);
  grid->addWidget(std::make_unique<webui::WText>(Spacer()), 11, 1);
  restrictions_ = AddRestrictions(*grid, 12);
  // Someone who is not an administrator sees the two restrictions but cannot change them.
  const bool admin = App().user().IsAdministrator() != 0;
  restrictions_.own_batches->setDisabled(!admin);
  restrictions_.own_entities->setDisabled(!admin);

  create_ = AddFooterButton(*this, "Crear", "qmv/icons_o/24x24/add.png", "create");
  // Stays disabled until CheckFields has found every required field in order.
  create_->disable();
  auto* cancel = AddFooterButton(*this, "Cancelar", "qmv/icons_o/24x24/close.png", "cancel");
  AddGridAndStatus(*box, std::move(grid));
  WireForm(
      *this, *create_, *cancel, {name_, fullname_, email_, password_, repeat_}, [this] { saveUser(); },
      [this] { CheckFields(); }, [this] { handleFinish(); });
  show();
  return true;
}

void wdlg_createuser::CheckFields() {
  // Disabled first and enabled only in the last step, so no path through the checks can leave the
  // button on from an earlier state.
  create_->disable();
  bool error = false;
  const std::string name = name_->text();
  // An empty name is answered here without a database lookup; any other name costs one query per
  // check.
  if (name.empty()) {
    SetVerdict(*name_hint_, "Insertar nombre usuario", false);
    error = true;
  } else if (qmv_user(App().client()).check_user_exists(name, "")) {
    SetVerdict(*name_hint_, "Usuario ya existe", false);
    error = true;
  } else {
    SetVerdict(*name_hint_, "Usuario OK", true);
  }
  if (!CheckEmail(*email_hint_, email_->text())) error = true;
  // CheckPasswords stands before the error flag in the condition so that it still runs, and
  // updates its hint, when the name or e-mail has already failed.
  if (CheckPasswords(*password_hint_, password_->text(), repeat_->text(), "Insertar clave usuario", false) && !error)
    create_->enable();
}

std::string wdlg_createuser::WelcomeText(const std::string& name, const std::string& fullname, const std::string& email,
                                         const std::string& type) const {
  std::string address;
  qmk_db(App().client()).qmv_sys_get_param("qmv_mainurl", address, "");
  std::string body = Loc("Hola") + " " + fullname + ":\r\n\r\n";
  // The name is filled in after translation, so each translation of this sentence has to keep its
  // %s.
  body += qmk_fill_text(Loc("El usuario: \"%s\" ha creado un nuevo usuario para usted en:"),
                        {App().user().get_username()}) +
          " Varnex:\r\n";
  body += "\t" + Loc("Usuario:") + " " + name + "\r\n";
  body += "\t" + Loc("Correo electrónico:") + " " + email + "\r\n";
  body += "\t" + Loc("Tipo de usuario:") + " " + type + "\r\n";
  body += qmk_fill_text(Loc("Vaya a %s para revisar su perfil."), {address}) + "\r\n";
  return body;
}

void wdlg_createuser::saveUser() {
  if (create_->isDisabled()) return;
  CheckFields();  // the fields may have changed since the last check
  if (create_->isDisabled()) return;
  qmk_app& app = App();
  // Checked again at the moment of saving, because the user's rights may have changed while the
  // dialog was open.
  if (!qmk_require_administrator(app)) return;
  const std::string name = name_->text(), email = email_->text(), fullname = fullname_->text();
  const std::string type = TypeOfEntry(*type_);
  qmv_user user(app.client());
  // On failure the dialog stays open with its entries, so the user can correct them and try again;
  // no mail is sent and no activity is logged.
  if (!user.create_user(name, email, fullname, password_->text(), type, 1)) {
    ShowInfo("Error creando usuario");
    return;
  }
  // Comes after create_user because the restrictions belong to the account that call has just
  // made.
  StoreRestrictions(restrictions_, user);
  qmk_mail::fast_notification(app.client(), email, Loc("Bienvenido a Varnex"),
                              WelcomeText(name, fullname, email, type));
  qmv_user::log_user_activity(app.client(), app.user().id(), "UserCreated", name, 5, "", "", 0);
  ShowInfo("Usuario creado");
  // Emitted before accept(), because finishing the dialog leads to handleFinish, which deletes it;
  // no member may be touched after that.
  done_.emit();
  accept();
}

// The dialog ends its own life here, so it must be created with new and must not be held by a
// smart pointer or placed on the stack.
void wdlg_createuser::handleFinish() { delete this; }
