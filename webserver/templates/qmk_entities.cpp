/*
 * Shows the entities beside the users assigned to the selected one, and lets administrators
 * create, edit, delete and assign. The selection drives the screen: exactly one selected row fills
 * the users table and enables the edit, delete and users buttons, while any other number empties
 * the table and disables them. The edit and users dialogs receive the entity as read again from
 * the database, and their saved signals lead back to the tables. CreateAppView has to run first,
 * because the handlers use the tables and buttons it creates.
 */
#include "qmk_entities.h"

#include "qmk_dlg_entity_users.h"
#include "qmk_templates_widgets.h"
#include "varn_entities_table.h"
#include "wdlg_create_edit_entity.h"

#include <webserver/admin/varn_users_table.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_watch_object_changes.h>

#include <common/HtmlEscape.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/log/CNFLogAv.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <set>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
// Both the JSignal and the watcher of the search box are given this name; if they differed, typed
// text would not reach Handle_SearchBoxChanged.
constexpr const char* kSearchSignal = "javascript_onSearchBoxChanged";
constexpr int kSearchWatchMs = 500;

qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Translates the caption but not the text, so callers translate their own messages and pass
// database errors on as they come. The text is escaped because the box would otherwise read
// special characters in it as markup.
void Notice(const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(Loc(caption), HtmlEscaped(text), webui::StandardButton::Ok);
}

}  // namespace

qmk_entities::qmk_entities() { CNFLogAv log(kProgram, "qmk_entities::qmk_entities"); }

// Defined here, where the table classes are complete: the header only forward-declares them, and
// the unique_ptr members need the full types to delete them.
qmk_entities::~qmk_entities() = default;

std::unique_ptr<webui::WToolBar> qmk_entities::EntitiesToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("entities_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  new_button_ =
      qmk_add_toolbar_button(*this, *bar, "new_entity", "Nueva entidad", "qmv/icons_o/16x16/office_building2_add.png",
                             "Crear nueva entidad", &qmk_entities::NewEntity);
  edit_button_ = qmk_add_toolbar_button(*this, *bar, "edit_entity", "Editar entidad",
                                        "qmv/icons_o/16x16/office_building2_edit.png", "Editar entidad",
                                        &qmk_entities::EditEntity);
  delete_button_ = qmk_add_toolbar_button(*this, *bar, "delete_entity", "Borrar entidad",
                                          "qmv/icons_o/16x16/office_building2_delete.png", "Borrar entidad",
                                          &qmk_entities::deleteEntity);
  // Nothing is selected yet; UpdateButtons enables both once exactly one row is.
  edit_button_->disable();
  delete_button_->disable();
  auto search = std::make_unique<webui::WLineEdit>();
  search->setObjectName("entities_filter");
  search->setWidth(webui::WLength(220));
  search->setPlaceholderText(Loc("Escriba filtro..."));
  // The bar owns the box from here on; the member is a plain pointer for the signal and the
  // watcher.
  search_box_ = bar->addWidget(std::move(search), webui::AlignmentFlag::Right);
  search_changed_ = std::make_unique<webui::JSignal<std::string>>(search_box_, kSearchSignal);
  search_changed_->connect(bindSafe([this](const std::string& text) { Handle_SearchBoxChanged(text); }));
  return bar;
}

std::unique_ptr<webui::WToolBar> qmk_entities::UsersToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("entity_users_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  bar->addWidget(std::make_unique<webui::WText>(Loc("Usuarios asignados a la entidad"), webui::TextFormat::Plain));
  users_button_ =
      qmk_add_toolbar_button(*this, *bar, "entity_users", "Añadir/quitar usuarios", "qmv/icons_o/16x16/user.png",
                             "Añadir/quitar usuarios asignados a la entidad", &qmk_entities::EntityAddDeleteUsers);
  users_button_->disable();
  return bar;
}

int qmk_entities::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_entities::CreateAppView");
  auto panes = std::make_unique<webui::WHBoxLayout>();
  panes->setContentsMargins(0, 0, 0, 0);

  auto left = std::make_unique<webui::WVBoxLayout>();
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(EntitiesToolBar(), 0);
  entities_table_ = std::make_unique<varn_entities_table>();
  auto entities_view = entities_table_->CreateView();
  entities_view->setWidth(webui::WLength::Auto());
  entities_view->selectionChanged().connect(bindSafe([this] { Handle_SelectionChanged(); }));
  left->addWidget(std::move(entities_view), 1);
  // Only the entities are loaded here; the users are loaded by Handle_SelectionChanged, which
  // needs an entity id.
  entities_table_->Populate();

  auto right = std::make_unique<webui::WVBoxLayout>();
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(UsersToolBar(), 0);
  users_table_ = std::make_unique<varn_users_table>();
  auto users_view = users_table_->CreateView();
  users_view->setWidth(webui::WLength::Auto());
  right->addWidget(std::move(users_view), 1);

  panes->addLayout(std::move(left), 1);
  panes->addLayout(std::move(right), 1);
  panes->setResizable(0, true);
  layout->addLayout(std::move(panes), 1);
  // The search box is looked at every 500 ms; the server hears only of changed texts.
  qmk_watch_object_changes(&App(), search_box_->id(), kSearchSignal, kSearchWatchMs);
  return 1;
}

// The view reports indexes, not rows, so their row numbers go through a set: three selected cells
// of row 4 count once and give 4, while cells of rows 4 and 5 give none. Passive callers such as
// UpdateButtons pass false for tell, so that a changing selection raises no message.
std::optional<int> qmk_entities::SingleSelectedRow(bool tell) {
  std::set<int> rows;
  if (entities_table_ && entities_table_->view)
    for (const auto& index : entities_table_->view->selectedIndexes()) rows.insert(index.row());
  if (rows.size() == 1) return *rows.begin();
  if (tell) Notice("Atención", Loc("Por favor seleccione solo un elemento"));
  return std::nullopt;
}

std::optional<int> qmk_entities::LoadSelected(varn_entity& entity) {
  std::optional<int> row = SingleSelectedRow(true);
  if (!row) return std::nullopt;
  // Only the id comes from the table; entities_getEntity gets the object to complete. The caller's
  // entity is overwritten even when that read fails, so it may be used only when a row is
  // returned.
  entity = varn_entity{entities_table_->EntityId(*row), "", ""};
  varn_patterns_man& entities = App().client().patterns_man();
  if (entities.entities_getEntity(entity)) return row;
  Notice("Error", entities.GetLastError());
  return std::nullopt;
}

void qmk_entities::Handle_SelectionChanged() {
  if (!qmk_require_administrator(App())) return;
  // With no row or several, nothing is loaded here; UpdateButtons then clears the users left from
  // the earlier selection.
  if (std::optional<int> row = SingleSelectedRow(false)) users_table_->Populate(entities_table_->EntityId(*row));
  UpdateButtons();
}

void qmk_entities::UpdateButtons() {
  const bool one = SingleSelectedRow(false).has_value();
  for (webui::WPushButton* button : {edit_button_, delete_button_, users_button_}) button->setDisabled(!one);
  if (!one) users_table_->model->clear();
}

// A new filter can change which rows are there to be selected, so the buttons and the users table
// are brought in line afterwards.
void qmk_entities::Handle_SearchBoxChanged(const std::string& text) {
  if (!qmk_require_administrator(App())) return;
  entities_table_->SetFilter(text);
  UpdateButtons();
}

void qmk_entities::Refresh() {
  entities_table_->Populate();
  UpdateButtons();
}

void qmk_entities::NewEntity() {
  if (!qmk_require_administrator(App())) return;
  // An empty entity stands for a new one. Saving reloads the whole list through Refresh, since a
  // row may have been added.
  auto* dialog = new wdlg_create_edit_entity(Loc("Crear nueva entidad"), varn_entity{});
  dialog->saved().connect(bindSafe([this] { Refresh(); }));
  dialog->ShowDialog();
}

void qmk_entities::EditEntity() {
  if (!qmk_require_administrator(App())) return;
  varn_entity entity;
  // LoadSelected has already told the user the reason when it returns none.
  if (!LoadSelected(entity)) return;
  auto* dialog = new wdlg_create_edit_entity(Loc("Editar entidad") + " (" + entity.id + ")", entity);
  dialog->saved().connect(bindSafe([this] { Refresh(); }));
  dialog->ShowDialog();
}

void qmk_entities::deleteEntity() {
  qmk_app& app = App();
  if (!qmk_require_administrator(app)) return;
  std::optional<int> row = SingleSelectedRow(true);
  if (!row) return;
  // Copied before the deletion, because Refresh fills the table anew and the row number then no
  // longer identifies this entity.
  const std::string id = entities_table_->EntityId(*row);
  // The result decides whether the list is refreshed; on failure the database's reason is shown
  // and the rows stay. It captures local variables by reference, so it must not be kept beyond
  // this call.
  const auto deleted = [&app, &id] {
    varn_patterns_man& entities = app.client().patterns_man();
    if (entities.entities_Delete(id)) return true;
    Notice("Error", entities.GetLastError());
    return false;
  };
  if (qmk_confirm_then_record({"Atención", "¿Está seguro que desea eliminar la entidad: %s?", {id}}, deleted,
                              qmk_activity_row{"EntityDelete", "ID: " + id, 5, "", ""}))
    Refresh();
}

void qmk_entities::EntityAddDeleteUsers() {
  if (!qmk_require_administrator(App())) return;
  varn_entity entity;
  if (!LoadSelected(entity)) return;
  auto* dialog = new qmk_dlg_entity_users(Loc("Asignar usuarios a la entidad") + " " + entity.id, entity);
  dialog->saved().connect(bindSafe([this] { CurrentEntityEdited(); }));
  dialog->ShowDialog();
}

// Updates just the users column of the selected row instead of filling the table again, then runs
// the selection handler to reload the users on the right. That handler also repeats the
// administrator check.
void qmk_entities::CurrentEntityEdited() {
  if (std::optional<int> row = SingleSelectedRow(false))
    entities_table_->UpdateUsersColumn(*row, entities_table_->EntityId(*row));
  Handle_SelectionChanged();
}
