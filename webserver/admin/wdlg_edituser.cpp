/*
 * Shows and saves the form for an existing account, built from the helpers in wdlg_user_form.
 * ShowDialog fills the fields from the user object and connects them. Edits lead to CheckFields,
 * which keeps its result as the state of the save button, and saveUser reads that state before it
 * writes. Disabled widgets only guide the user, so the rights are tested again when saving and
 * before either sub-dialog opens. The dialog must be created with new, because its end runs
 * handleFinish, which deletes it.
 */
#include "wdlg_edituser.h"

#include "wdlg_user_params_dialogs.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

using namespace wdlg_user_form;

namespace {

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

}  // namespace

wdlg_edituser::wdlg_edituser(qmv_user* user, bool owns, const std::string& title)
    : webui::WDialog(title), user_(user), owns_(owns) {
  CNFLogAv log("varn_qmv.exe", "wdlg_edituser::wdlg_edituser");
  setObjectName("wdlg_edituser");
}

wdlg_edituser::~wdlg_edituser() {
  // Without ownership the caller must keep the user object alive as long as the dialog, which
  // works on it through this pointer.
  if (owns_) delete user_;
}

// Goes by the exact user name, not by the type: "Admin" with a capital does not count as fixed.
bool wdlg_edituser::TypeIsFixed() const {
  const std::string& name = user_->get_username();
  return name == "admin" || name == "system";
}

bool wdlg_edituser::ShowDialog() {
  setWidth(webui::WLength(640));
  auto* box = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  auto grid = std::make_unique<webui::WGridLayout>();
  name_ = AddField(*grid, 0, "Nombre:", "name");
  name_->setText(user_->get_username());
  name_->setReadOnly(true);
  fullname_ = AddField(*grid, 2, "Nombre completo:", "fullname");
  fullname_->setText(user_->get_fullname());
  AddHint(*grid, 3, "Opcional", "fullname_hint");
  email_ = AddField(*grid, 4, "Email:", "email");
  email_->setText(user_->get_useremail());
  email_hint_ = AddHint(*grid, 5, "Insertar email", "email_hint");
  password_ = AddField(*grid, 6, "Clave:", "password", true);
  password_hint_ = AddHint(*grid, 7, "Insertar nueva clave (opcional)", "password_hint");
  repeat_ = AddField(*grid, 8, "Repetir clave:", "repeat", true);

  type_ = AddTypeRow(*grid, 10, Loc("Tipo usuario:"), static_cast<int>(kTypes.size()));
  // A type that is not in kTypes gives -1, and the combo box then shows an entry that says nothing
  // about the account.
  const int entry = EntryOfType(user_->get_usrtype());
  if (entry >= 0) type_->setCurrentIndex(entry);
  restrictions_ = AddRestrictions(*grid, 11);
  LoadRestrictions(restrictions_, *user_);
  grid->addWidget(std::make_unique<webui::WText>(Spacer()), 13, 1);

  auto* permissions = AddFooterButton(*this, "Permisos", "qmv/icons_o/24x24/key.png", "permissions");
  auto* variables = AddFooterButton(*this, "Variables de usuario", "qmv/icons_o/24x24/cubes.png", "variables");
  save_ = AddFooterButton(*this, "Salvar", "qmv/icons_o/24x24/check.png", "save");
  save_->disable();
  auto* leave = AddFooterButton(*this, "Salir", "qmv/icons_o/24x24/door_exit.png", "leave");
  AddGridAndStatus(*box, std::move(grid));
  WireForm(
      *this, *save_, *leave, {name_, fullname_, email_, password_, repeat_}, [this] { saveUser(); },
      [this] { CheckFields(); }, [this] { handleFinish(); });
  variables->clicked().connect(bindSafe([this] { handle_userVariables(); }));
  permissions->clicked().connect(bindSafe([this] { handle_userPermissions(); }));
  // Connected after setCurrentIndex above, so that preselecting the stored type cannot count as a
  // choice by the user.
  type_->activated().connect(bindSafe([this] {
    type_chosen_ = true;
    CheckFields();
  }));
  for (webui::WCheckBox* check : {restrictions_.own_batches, restrictions_.own_entities})
    check->changed().connect(bindSafe([this] { CheckFields(); }));

  if (TypeIsFixed()) type_->disable();
  if (App().user().get_usrtype() != "admin") {
    type_->disable();
    restrictions_.own_batches->disable();
    restrictions_.own_entities->disable();
    permissions->disable();
    variables->disable();
  }
  show();
  return true;
}

void wdlg_edituser::CheckFields() {
  save_->disable();
  const bool error = !CheckEmail(*email_hint_, email_->text());
  // CheckPasswords stands first in the condition so that its hint is refreshed even when the
  // e-mail has already failed.
  if (CheckPasswords(*password_hint_, password_->text(), repeat_->text(), "Insertar nueva clave (opcional)", true) &&
      !error)
    save_->enable();
}

// The own account takes the other query because a refusal there does not end the save: saveUser
// still goes on with full name, e-mail and password. For a foreign account a refusal stops
// everything.
bool wdlg_edituser::MayAdminister() {
  qmk_app& app = App();
  const bool own_account = app.user().id() == user_->id();
  if (own_account) return qmk_is_current_administrator(app);
  return qmk_require_administrator(app);
}

void wdlg_edituser::saveUser() {
  // Enter in the form calls this whatever the button's state, so the state is tested here.
  // CheckFields then judges the current texts afresh before the second test.
  if (save_->isDisabled()) return;
  CheckFields();
  if (save_->isDisabled()) return;
  qmk_app& app = App();
  const bool own_account = app.user().id() == user_->id();
  const bool administer = MayAdminister();
  if (!administer && !own_account) return;

  user_->set_fullname(fullname_->text());
  user_->set_useremail(email_->text());
  // A type outside the combo box's entries stays unless the administrator chose another.
  const bool type_shown = EntryOfType(user_->get_usrtype()) >= 0 || type_chosen_;
  // An account of type "guest" gives -1, so with type_chosen_ false its type is left alone; for
  // "editor" the index is 1 and the shown entry is stored.
  if (administer && !TypeIsFixed() && type_shown) {
    const std::string type = TypeOfEntry(*type_);
    if (!type.empty()) user_->set_usrtype(type);
  }
  if (!password_->text().empty()) user_->set_newpasswordforsave(password_->text());
  if (!user_->save_user_changes()) {
    // The object keeps what was typed; the stored account is what the next load shows.
    user_->load_user(user_->id(), "", "");
    ShowInfo("Error guardando cambios");
    return;
  }
  if (administer) StoreRestrictions(restrictions_, *user_);
  // The session holds its own user object, which would keep the old name and e-mail without this
  // reload.
  if (own_account) app.user().load_user(user_->id(), "", "");
  qmv_user::log_user_activity(app.client(), app.user().id(), "UserAccountEdited", "", 5, "", "", 0);
  ShowInfo("Cambios guardados");
  // Emitted before accept(), because closing leads to the deletion of the dialog and of this
  // signal with it. Nothing may use a member after accept().
  done_.emit();
  accept();
}

void wdlg_edituser::handle_userPermissions() {
  if (!qmk_require_administrator(App())) return;
  wdlg_user_permissions_dialog(*user_);
}

void wdlg_edituser::handle_userVariables() {
  if (!qmk_require_administrator(App())) return;
  wdlg_user_variables_dialog(*user_);
}

void wdlg_edituser::handleFinish() { delete this; }
