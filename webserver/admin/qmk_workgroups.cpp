/*
 * Builds two lists, users above and sessions below, each under a toolbar whose buttons are bound
 * to methods through a static table. Actions on an existing user need exactly one selected row and
 * take the user's id from it, while session actions run over all the selected rows. Where an
 * action waits for an answer from the user, the administrator right is checked again before
 * anything is changed. The lists are made in CreateAppView, and handlers that read a selection
 * return early without them. Session actions end by refilling their list, as its rows may have
 * changed.
 */
#include "qmk_workgroups.h"

#include "qmk_user_entities_hook.h"
#include "varn_sessions_table.h"
#include "varn_users_table.h"
#include "wdlg_createuser.h"
#include "wdlg_edituser.h"
#include "wdlg_user_cloudmanagment.h"

#include <webserver/canvas/show_input_text_dialog.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <common/TextUtils.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>
#include <webui/ItemValue.h>
#include <webui/WBoxLayout.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <set>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";

// One row of a toolbar table. The slot is a pointer to a qmk_workgroups method without arguments,
// so a new button needs only a table row and such a method.
struct ToolButton {
  const char* name;  // object name, for the tests
  const char* text;
  const char* icon;
  const char* tooltip;
  void (qmk_workgroups::*slot)();
};

qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Text and tooltip go through Loc here, so the tables hold the untranslated texts, which are also
// the keys for translation. The bar owns the button that is returned.
webui::WPushButton* AddButton(qmk_workgroups& screen, webui::WToolBar& bar, const ToolButton& spec) {
  auto button = std::make_unique<webui::WPushButton>(Loc(spec.text));
  button->setObjectName(spec.name);
  button->setIcon(webui::WLink(spec.icon));
  button->setToolTip(Loc(spec.tooltip));
  button->clicked().connect(screen.bindSafe(spec.slot));
  return bar.addButton(std::move(button));
}

void Notice(const std::string& caption, const std::string& text) {
  // The text is escaped because callers pass plain text.
  webui::WMessageBox::show(caption, HtmlEscaped(text), webui::StandardButton::Ok);
}

// Only Yes counts as consent; any other result of the box, Cancel included, gives false.
bool Confirmed(const std::string& caption, const std::string& text) {
  return webui::WMessageBox::show(caption, HtmlEscaped(text),
                                  webui::StandardButton::Yes | webui::StandardButton::Cancel) ==
         webui::StandardButton::Yes;
}

// A user of the session's client loaded by id, or none.
std::unique_ptr<qmv_user> LoadUser(const std::string& id) {
  auto user = std::make_unique<qmv_user>(App().client());
  // Callers get null when loading fails and must test for it before using the user.
  if (!user->load_user(id, "", "")) return nullptr;
  return user;
}

}  // namespace

qmk_workgroups::qmk_workgroups() { CNFLogAv log(kProgram, "qmk_workgroups::qmk_workgroups"); }

qmk_workgroups::~qmk_workgroups() = default;

std::unique_ptr<webui::WToolBar> qmk_workgroups::UsersToolBar() {
  static constexpr ToolButton kButtons[] = {
      {"new_user", "Nuevo usuario", "qmv/icons_o/16x16/user.png", "Crear un nuevo usuario", &qmk_workgroups::NewUser},
      {"edit_user", "Editar usuario", "qmv/icons_o/16x16/pencil.png", "Editar usuario", &qmk_workgroups::EditUser},
      {"edit_entities", "Asignar entidades", "qmv/icons_o/16x16/office_building2_edit.png",
       "Asignar entidades al usuario", &qmk_workgroups::EditEntities},
      {"delete_user", "Borrar usuario", "qmv/icons_o/16x16/delete.png", "Borrar usuario", &qmk_workgroups::deleteUser},
      {"cloud_options", "Opciones cloud", "qmv/icons_o/16x16/cloud.png", "Opciones de administración de usuarios cloud",
       &qmk_workgroups::cloudManagment},
  };
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("users_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    // Separators go by position in the table: the bar reads new, edit, entities, then delete, then
    // cloud, with a separator before each of the last two. A button inserted earlier in the table
    // shifts them, so these numbers must change with it.
    if (i == 3 || i == 4) bar->addSeparator();
    AddButton(*this, *bar, kButtons[i]);
  }
  auto filter = std::make_unique<webui::WLineEdit>();
  filter->setObjectName("users_filter");
  filter->setWidth(webui::WLength(220));
  filter->setPlaceholderText(Loc("Escriba filtro..."));
  filter_box_ = bar->addWidget(std::move(filter), webui::AlignmentFlag::Right);
  return bar;
}

std::unique_ptr<webui::WToolBar> qmk_workgroups::SessionsToolBar() {
  static constexpr ToolButton kButtons[] = {
      {"refresh_sessions", "Refrescar", "qmv/icons_o/16x16/refresh.png", "Refrescar", &qmk_workgroups::RefreshSessions},
      {"kill_sessions", "Matar sesión", "qmv/icons_o/16x16/delete.png", "Cerrar sesiones seleccionadas",
       &qmk_workgroups::KillSessions},
      {"message_sessions", "Enviar mensaje", "qmv/icons_o/16x16/user_message.png",
       "Enviar mensaje instantaneo a los usuarios seleccionados", &qmk_workgroups::SendSessionMessage},
      {"request_batch", "Solicitar lote", "qmv/icons_o/16x16/box_surprise.png",
       "Solicita el lote abierto por el usuario para edición", &qmk_workgroups::RequestSessionBatch},
  };
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("sessions_toolbar");
  // A left margin would push the bar past the width of its column.
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    // Sets the refresh button, at index 0, apart from the three that act on selected sessions.
    if (i == 1) bar->addSeparator();
    AddButton(*this, *bar, kButtons[i]);
  }
  return bar;
}

// Makes both lists and fills them. The table objects stay in members because the handlers later
// read the selection from their view and the ids from their model.
int qmk_workgroups::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_workgroups::CreateAppView");
  auto main = std::make_unique<webui::WVBoxLayout>();
  main->addWidget(UsersToolBar(), 0);

  users_table_ = std::make_unique<varn_users_table>();
  auto users_row = std::make_unique<webui::WHBoxLayout>();
  users_row->setContentsMargins(0, 0, 0, 0);
  // The view fills the part (a fixed width would hide most columns behind a scroll bar).
  auto users_view = users_table_->CreateView();
  users_view->setWidth(webui::WLength::Auto());
  users_row->addWidget(std::move(users_view), 1);
  main->addLayout(std::move(users_row), 1);
  users_table_->Populate("");

  sessions_table_ = std::make_unique<varn_sessions_table>();
  auto sessions_part = std::make_unique<webui::WVBoxLayout>();
  sessions_part->setContentsMargins(0, 0, 0, 0);
  sessions_part->addWidget(SessionsToolBar(), 0);
  sessions_part->addWidget(sessions_table_->CreateView(), 1);
  main->addLayout(std::move(sessions_part), 1);
  // The own session is listed from the start, not only once the dispatcher has registered it.
  App().RegisterSession();
  sessions_table_->Populate();

  // Index 0 is the users toolbar, which keeps its height; index 1 is the users list, which can be
  // resized against the sessions part below it.
  main->setResizable(0, false);
  main->setResizable(1, true);
  layout->addLayout(std::move(main), 1);
  return 1;
}

// Reads the users list again from the start. It also serves as the handler for the dialogs' done
// signal, and does nothing while there is no list.
void qmk_workgroups::Refresh() {
  if (users_table_) users_table_->Populate("");
}

void qmk_workgroups::RefreshSessions() {
  if (!qmk_require_administrator(App())) return;
  if (sessions_table_) sessions_table_->Populate();
}

// Gives the id of the single selected user. With no row or several it tells the user so and
// returns nothing, so callers can just return. A selected row without an item in its first column
// gives an empty string instead.
std::optional<std::string> qmk_workgroups::SelectedUserId() {
  if (!users_table_ || !users_table_->view) return std::nullopt;
  const auto selected = users_table_->view->selectedIndexes();
  std::set<int> rows;
  // A selection can hold several cells of one row, so row numbers are gathered in a set: three
  // selected cells of row 4 count as one row.
  for (const auto& index : selected) rows.insert(index.row());
  if (rows.size() != 1) {
    Notice(Loc("Atención"), Loc("Por favor seleccione solo un elemento"));
    return std::nullopt;
  }
  // The id is not in the visible text but in the User role of the item in column 0.
  const webui::WStandardItem* item = users_table_->model->item(*rows.begin(), 0);
  return item ? webui::asString(item->data(webui::ItemDataRole::User)) : std::string();
}

void qmk_workgroups::deleteUser() {
  if (!users_table_ || !qmk_require_administrator(App())) return;
  const auto id = SelectedUserId();
  if (!id) return;
  qmk_app& app = App();
  // The administrator account and the user's own account are turned away before the question is
  // asked, so confirming cannot lead to either.
  if (*id == qmv_user::get_admin_id(app.client())) return Notice("Action", "Sorry, admin user can't be deleted");
  if (*id == app.user().id()) return Notice("Action", "Sorry, you can't delete your own user");
  if (!Confirmed("Action", "Do you want to delete the selected user?")) return;
  // The answer may have come after another administrator took this one's rights.
  if (!qmk_require_administrator(app)) return;
  if (!qmv_user::delete_user(app.client(), *id)) {
    Notice(Loc("Error"), Loc("Error borrando usuario"));
  } else {
    // Only a deletion that succeeded is logged, with the deleted user's id as the detail. The list
    // is refilled in both cases.
    qmv_user::log_user_activity(app.client(), app.user().id(), "UserDeleted", *id, 5, "", "", 0);
  }
  Refresh();
}

void qmk_workgroups::EditUser() {
  if (!users_table_ || !qmk_require_administrator(App())) return;
  const auto id = SelectedUserId();
  if (!id) return;
  // The dialog works on a user loaded afresh by id, not on the values shown in the list.
  auto user = LoadUser(*id);
  if (!user) return;
  // The title has to be built before release(), which leaves this pointer null.
  const std::string title = Loc("Editar cuenta usuario") + " (" + user->get_username() + ")";
  // The released user goes with the argument true, unlike the account dialog in
  // RegisterAdminScreens.cpp, which passes false for a user it borrows.
  auto* dialog = new wdlg_edituser(user.release(), true, title);
  // Connected before the dialog is shown, so that its end cannot be missed.
  dialog->done().connect(bindSafe(&qmk_workgroups::Refresh));
  dialog->ShowDialog();
  Refresh();
}

void qmk_workgroups::EditEntities() {
  if (!users_table_ || !qmk_require_administrator(App())) return;
  const auto id = SelectedUserId();
  if (!id) return;
  // The hook shares the user with the dialog, so the unique pointer becomes a shared one. A failed
  // load gives an empty pointer here too, and the test below catches it.
  std::shared_ptr<qmv_user> user = LoadUser(*id);
  if (!user) return;
  const std::string title = Loc("Asignar entidades al usuario") + " (" + user->get_username() + ")";
  // Nothing opens when no dialog has been registered; the result is not used, and the list is
  // refilled all the same. The callback is passed along because a save may come after this method
  // has returned.
  qmk_show_user_entities_dialog(user, title, bindSafe([this] { Refresh(); }));
  Refresh();
}

void qmk_workgroups::cloudManagment() {
  if (!users_table_ || !qmk_require_administrator(App())) return;
  const auto id = SelectedUserId();
  if (!id) return;
  auto user = LoadUser(*id);
  // A user that could not be loaded and one that is not a cloud user get the same notice. The
  // order matters, as is_cloud() may only be asked of a loaded user.
  if (!user || !user->is_cloud()) return Notice(Loc("Atención"), Loc("Seleccione un usuario Cloud"));
  const std::string title = qmk_fill_text("%s (%s)", {Loc("Gestion de usuario cloud"), user->get_username()});
  auto* dialog = new wdlg_user_cloudmanagment(user.release(), true, title);
  dialog->ShowDialog();
}

// Needs no selected row, so it does not look at the users list; the new user appears through the
// refill on done.
void qmk_workgroups::NewUser() {
  if (!qmk_require_administrator(App())) return;
  auto* dialog = new wdlg_createuser(Loc("Crear nuevo usuario"));
  dialog->done().connect(bindSafe(&qmk_workgroups::Refresh));
  dialog->ShowDialog();
}

// Returns each selected row once, in rising order: cells (4,0), (4,1) and (2,0) give 2 and 4.
// Without a list or a selection the result is empty, and the callers' loops do nothing.
std::vector<int> qmk_workgroups::SelectedSessionRows() const {
  std::set<int> rows;
  if (sessions_table_ && sessions_table_->view)
    for (const auto& index : sessions_table_->view->selectedIndexes()) rows.insert(index.row());
  return {rows.begin(), rows.end()};
}

namespace {

// Reads one cell under the given role. In column 0 the User role holds the session id and the
// Display role the user name; a missing item gives an empty string.
std::string SessionCell(const webui::WStandardItemModel& model, int row, int column, int role) {
  const webui::WStandardItem* item = model.item(row, column);
  return item ? webui::asString(item->data(role)) : std::string();
}

}  // namespace

void qmk_workgroups::KillSessions() {
  if (!sessions_table_ || !qmk_require_administrator(App())) return;
  if (!Confirmed(Loc("Acción"), Loc("¿Está seguro?"))) return;
  // Checked again because the right may have been lost while the question was open. The selection
  // is read after this, so it is the one standing when the answer came.
  if (!qmk_require_administrator(App())) return;
  // The ended sessions stop at once, not only when their next row update finds the row gone.
  for (int row : SelectedSessionRows()) {
    const std::string session = SessionCell(*sessions_table_->model, row, 0, webui::ItemDataRole::User);
    // The stored session is deleted first and the running one ended after, both by the same id.
    App().sessman().delete_session(session);
    qmk_app::EndSessionById(session);
  }
  // The refill waits until the loop is over, because the row numbers refer to the model as it was
  // when they were collected.
  RefreshSessions();
}

void qmk_workgroups::SendSessionMessage() {
  if (!sessions_table_ || !qmk_require_administrator(App())) return;
  std::string message;
  // A cancelled dialog and an empty message both end here without a notice, and nothing is sent.
  if (!show_input_text_dialog(Loc("Escriba mensaje"), Loc("Mensaje"),
                              Loc("Este mensaje aparecera inmediatamente en la sesión del usuario"), message,
                              "(.*?)") ||
      message.empty())
    return;
  qmk_app& app = App();
  // The dialog may have stood open for a long time, so the right is checked again before the first
  // message goes out.
  if (!qmk_require_administrator(app)) return;
  for (int row : SelectedSessionRows())
    app.sessman().send_stat_to_session(SessionCell(*sessions_table_->model, row, 0, webui::ItemDataRole::User),
                                       app.user().get_username(), "instant_msg", message);
  RefreshSessions();
}

// Asks each selected session for the batch it has open. The batch is not stored in a column of its
// own but is picked out of the text shown in column 1.
void qmk_workgroups::RequestSessionBatch() {
  if (!sessions_table_ || !qmk_require_administrator(App())) return;
  const webui::WStandardItemModel& model = *sessions_table_->model;
  for (int row : SelectedSessionRows()) {
    const std::string session = SessionCell(model, row, 0, webui::ItemDataRole::User);
    const std::string user = SessionCell(model, row, 0, webui::ItemDataRole::Display);
    std::vector<std::string> fields;
    // Column 1 holds fields parted by "|", and a session without a batch field is passed over.
    SplitString("|", SessionCell(model, row, 1, webui::ItemDataRole::Display), fields);
    // Only a field that starts with "batch=" counts, and the six characters of that prefix are cut
    // off: "batch=B17" requests "B17", while "lastbatch=B17" is ignored. Several such fields would
    // lead to one request each.
    for (const std::string& field : fields)
      if (field.rfind("batch=", 0) == 0) App().RequestBatch(session, user, field.substr(6), 1);
  }
  RefreshSessions();
}
