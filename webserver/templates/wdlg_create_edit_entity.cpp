/*
 * Builds a form for an entity, checks it and sends it to the core as an addition or an update.
 * Whether the dialog edits is decided by the id it was constructed with, not by what is typed.
 * ShowDialog creates the fields and the button, so it must run before CheckFields or saveEntity,
 * which use them unchecked. After a successful save the activity is logged, the caller is told and
 * the dialog closes.
 */
#include "wdlg_create_edit_entity.h"

#include <webserver/admin/wdlg_user_form.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/client/varn_client.h>
#include <core/users/qmv_user.h>

#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WVBoxLayout.h>

using namespace wdlg_user_form;

namespace {

constexpr int kWidth = 480;

std::string EntityText(const varn_entity& entity) {
  return "ID: " + entity.id + " Name: " + entity.name + " Desc.: " + entity.description;
}

}  // namespace

wdlg_create_edit_entity::wdlg_create_edit_entity(const std::string& title, const varn_entity& entity)
    : webui::WDialog(title), previous_(entity) {
  setObjectName("wdlg_create_edit_entity");
}

bool wdlg_create_edit_entity::ShowDialog() {
  setWidth(webui::WLength(kWidth));
  auto* box = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  auto grid = std::make_unique<webui::WGridLayout>();
  id_ = AddField(*grid, 0, "ID Entidad:", "entity_id");
  name_ = AddField(*grid, 2, "Nombre entidad:", "entity_name");
  description_ = AddField(*grid, 4, "Descripción:", "entity_description");
  AddHint(*grid, 5, "Opcional", "entity_description_hint");
  grid->setColumnStretch(1, 1);
  if (Editing()) {
    id_->setText(previous_.id);
    name_->setText(previous_.name);
    description_->setText(previous_.description);
  }
  confirm_ = AddFooterButton(*this, Editing() ? "Modificar" : "Crear", "qmv/icons_o/24x24/add.png", "confirm");
  confirm_->disable();
  auto* cancel = AddFooterButton(*this, "Cancelar", "qmv/icons_o/24x24/close.png", "cancel");
  box->addLayout(std::move(grid), 1);
  WireForm(
      *this, *confirm_, *cancel, {id_, name_, description_}, [this] { saveEntity(); }, [this] { CheckFields(); },
      [this] { handleFinish(); });
  show();
  // The button starts disabled; this check enables it at once when an existing entity has filled
  // in the id and the name.
  CheckFields();
  return true;
}

void wdlg_create_edit_entity::CheckFields() { confirm_->setDisabled(id_->text().empty() || name_->text().empty()); }

void wdlg_create_edit_entity::saveEntity() {
  // The fields are checked again at the moment of saving, so the outcome doesn't depend on an
  // earlier check having seen the latest text.
  CheckFields();
  if (confirm_->isDisabled()) return;
  qmk_app& app = *qmk_app::instance();
  // The administrator check is made on each save, not just when the dialog opens, and it comes
  // before the core is called.
  if (!qmk_require_administrator(app)) return;
  const varn_entity entity{id_->text(), name_->text(), description_->text()};
  varn_patterns_man& entities = app.client().patterns_man();
  // An update finds the entity by its former id, because the id field may hold a new one: changing
  // "A1" to "B1" passes "A1" as the key and "B1" as the new id.
  const bool done = Editing() ? entities.entities_update(previous_.id, entity.id, entity.name, entity.description)
                              : entities.entities_add(entity.id, entity.name, entity.description);
  if (!done) {
    // The core's message is escaped so that characters such as < in it are shown as text and not
    // read as markup.
    webui::WMessageBox::show(qmk_loc(app, "Error"), HtmlEscaped(entities.GetLastError()), webui::StandardButton::Ok);
    return;
  }
  if (Editing())
    qmv_user::log_user_activity(app.client(), app.user().id(), "EntityUpdate",
                                EntityText(previous_) + " To " + EntityText(entity), 5, "", "", 0);
  else
    qmv_user::log_user_activity(app.client(), app.user().id(), "EntityNew", EntityText(entity), 5, "", "", 0);
  // The signal goes out before accept(), since finishing the dialog can lead to handleFinish,
  // which deletes this object; no member may be used after that.
  saved_.emit();
  accept();
}

// The dialog deletes itself, so it must be created with new and must not be held by another owner.
void wdlg_create_edit_entity::handleFinish() { delete this; }
