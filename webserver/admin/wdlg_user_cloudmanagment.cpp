/*
 * Shows a cloud user's data in a four-row table and offers actions on the user's folder.
 * ShowDialog reads the values once and connects the buttons. CreateUserFolder and DeleteUserFolder
 * check the administrator's rights, hand the work to the folder functions, and report the outcome
 * through Notice or, with the reason, through ShowFailure. Closing runs handleFinish, which
 * deletes the dialog, so it must be created with new.
 */
#include "wdlg_user_cloudmanagment.h"

#include <webserver/dialogs/qmk_dlg_info.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>

#include <common/ConfinedFolders.h>
#include <common/FileUtils.h>
#include <common/HtmlEscape.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

namespace {

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// The text is translated first and escaped afterwards, so that markup characters in a translation
// are also shown literally.
void Notice(const std::string& text) {
  webui::WMessageBox::show(Loc("Atención"), HtmlEscaped(Loc(text)), webui::StandardButton::Ok);
}

// Only the title is translated; the reason comes from the failed folder function and is passed on
// as it is.
void ShowFailure(const std::string& title, const std::string& reason) {
  qmk_dlg_info viewer(Loc(title));
  viewer.ShowDialog(reason);
}

// Plain format matters here because names, e-mails and paths from the account go through this
// function and must not be read as markup.
void SetText(webui::WTable& table, int row, int column, const std::string& text) {
  table.elementAt(row, column)->addWidget(std::make_unique<webui::WText>(text, webui::TextFormat::Plain));
}

}  // namespace

wdlg_user_cloudmanagment::wdlg_user_cloudmanagment(qmv_user* user, bool owns, const std::string& title)
    : webui::WDialog(title), user_(user), owns_(owns) {
  CNFLogAv log("varn_qmv.exe", "wdlg_user_cloudmanagment::wdlg_user_cloudmanagment");
  setObjectName("wdlg_user_cloudmanagment");
}

wdlg_user_cloudmanagment::~wdlg_user_cloudmanagment() {
  // When owns_ is false the caller must keep the user object alive until the dialog is gone, since
  // the folder actions still read it.
  if (owns_) delete user_;
}

// The button carries an icon and a tooltip but no text. The cell owns it, and the returned pointer
// lets the caller disable or connect it.
webui::WPushButton* wdlg_user_cloudmanagment::AddAction(webui::WContainerWidget& cell, const std::string& tooltip,
                                                        const std::string& icon, const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>();
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  button->setToolTip(Loc(tooltip));
  return cell.addWidget(std::move(button));
}

bool wdlg_user_cloudmanagment::ShowDialog() {
  setWidth(webui::WLength(940));
  auto* scroll = contents()->addWidget(std::make_unique<webui::WScrollArea>());
  scroll->setWidth(webui::WLength(900));
  scroll->setHeight(webui::WLength(480));
  auto table_widget = std::make_unique<webui::WTable>();
  webui::WTable& table = *table_widget;
  scroll->setWidget(std::move(table_widget));
  table.setObjectName("cloud_table");
  for (const char* style : {"table form-inline", "table-bordered", "table-hover", "table-condensed"})
    table.addStyleClass(style);
  table.setHeaderCount(1);
  SetText(table, 0, 0, "Actions");
  SetText(table, 0, 1, "Item");
  SetText(table, 0, 2, "Value");
  // The order is fixed by the code below: the third entry must stay the database and the fourth
  // the folder, because their buttons go into table rows 3 and 4. The values are not read again
  // after an action.
  const std::pair<const char*, std::string> rows[] = {
      {"User name", user_->get_username()},
      {"User email", user_->get_useremail()},
      {"Database", user_->cloud_databaseinstance()},
      {"File System", user_->cloud_basefs()},
  };
  // Row 0 is the header, so table row r shows rows[r - 1]: row 4 takes rows[3], the folder. A new
  // entry needs a higher limit here.
  for (int row = 1; row <= 4; ++row) {
    SetText(table, row, 1, rows[row - 1].first);
    SetText(table, row, 2, rows[row - 1].second);
  }
  table.rowAt(1)->setStyleClass("success");
  table.rowAt(2)->setStyleClass("success");

  webui::WTableCell& database = *table.elementAt(3, 0);
  AddAction(database, "Chequear base de datos", "qmv/icons_o/16x16/checks.png", "check_database")->disable();
  AddAction(database, "Crear/Vaciar base de datos del usuario", "qmv/icons_o/16x16/add.png", "create_database")
      ->disable();
  AddAction(database, "Borrar base de datos del usuario", "qmv/icons_o/16x16/delete.png", "delete_database")->disable();
  webui::WTableCell& folder = *table.elementAt(4, 0);
  AddAction(folder, "Chequear FS", "qmv/icons_o/16x16/checks.png", "check_fs")->disable();
  AddAction(folder, "Crear/Reiniciar user FS", "qmv/icons_o/16x16/add.png", "create_fs")
      ->clicked()
      .connect(bindSafe([this] { CreateUserFolder(); }));
  AddAction(folder, "Borrar user FS", "qmv/icons_o/16x16/delete.png", "delete_fs")->clicked().connect(bindSafe([this] {
    DeleteUserFolder();
  }));

  auto close = std::make_unique<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("close");
  close->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  footer()->addWidget(std::move(close))->clicked().connect(bindSafe([this] { handleOk(); }));
  // Connected to finished() rather than to the close button, so that the dialog is deleted however
  // it ends.
  finished().connect(bindSafe([this] { handleFinish(); }));
  show();
  return true;
}

// An existing folder is left untouched and only reported; to start again from the seed it has to
// be deleted first. An empty path skips the existence test and goes to copy_seed_user_environment,
// whose refusal would be shown with its reason.
void wdlg_user_cloudmanagment::CreateUserFolder() {
  if (!qmk_require_administrator(App())) return;
  const std::string folder = user_->cloud_basefs();
  if (!folder.empty() && FolderExists(folder)) return Notice("Espacio de trabajo ya existe");
  std::string reason;
  if (copy_seed_user_environment(App().client().cloud_directory(), folder, reason))
    return Notice("Espacio de trabajo reiniciado");
  ShowFailure("Error copiando ficheros", reason);
}

// The rights are tested before the question, so that others are not asked at all, and again after
// it, because they may have been withdrawn while the question stood open.
void wdlg_user_cloudmanagment::DeleteUserFolder() {
  if (!qmk_require_administrator(App())) return;
  if (!qmk_confirmed({"Acción", "¿Está seguro?"})) return;
  if (!qmk_require_administrator(App())) return;
  std::string reason;
  if (delete_user_environment(App().client().cloud_directory(), user_->cloud_basefs(), reason))
    return Notice("FS del usuario eliminado");
  ShowFailure("Error eliminando FS", reason);
}

void wdlg_user_cloudmanagment::handleOk() { accept(); }

void wdlg_user_cloudmanagment::handleFinish() { delete this; }
