/*
 * Edits the parameters stored for one user in two modal dialogs: a fixed set of permissions as
 * check boxes, and free variables as a table. Both take their window from Frame and write through
 * StoreParam at the moment a value changes, so closing neither saves nor undoes anything. The
 * handlers keep a reference to the user object, which must therefore live until exec() returns.
 * The local unique_ptr then destroys the dialog.
 */
#include "wdlg_user_params_dialogs.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
#include <webui/WBreak.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

#include <functional>

namespace {

// The select in AddVariableRows, the error text for a wrong key and the length 8 in IsVariableKey
// repeat this prefix and have to change with it.
constexpr const char* kPrefix = "uservar.";
constexpr size_t kShownKeyLength = 30;

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// The key serves as parameter name and as object name of the check box; the name is the caption
// before translation.
struct Permission {
  const char* key;
  const char* name;
};
constexpr Permission kPermissions[] = {
    {"perms.docstab.setbatchstatus", "Fijar estado del lote"},
    {"perms.docstab.downloaddata", "Descargar datos"},
};

// The common frame: title "<name> (<user>)", 640 by 480, "Cerrar" in the footer; Enter and
// "Cerrar" accept, Escape rejects.
std::unique_ptr<webui::WDialog> Frame(const std::string& name, const std::string& object_name, qmv_user& user) {
  auto dialog = std::make_unique<webui::WDialog>(Loc(name) + " (" + user.get_username() + ")");
  dialog->setObjectName(object_name);
  dialog->setWidth(webui::WLength(640));
  dialog->setHeight(webui::WLength(480));
  dialog->setMargin(webui::WLength(0));
  auto close = std::make_unique<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("close");
  close->setIcon(webui::WLink("qmv/icons_o/16x16/check.png"));
  // The plain pointer stays valid after the return, because moving the unique_ptr does not move
  // the dialog itself.
  webui::WDialog* raw = dialog.get();
  close->clicked().connect(raw->bindSafe([raw] { raw->accept(); }));
  dialog->footer()->addWidget(std::move(close));
  dialog->contents()->enterPressed().connect(raw->bindSafe([raw] { raw->accept(); }));
  dialog->contents()->escapePressed().connect(raw->bindSafe([raw] { raw->reject(); }));
  return dialog;
}

// Stores a parameter only while the signed-in user is still an administrator.
void StoreParam(qmv_user& user, const std::string& key, const std::string& value) {
  // The rights are tested at each write, not just on opening, since the dialog can stay open for a
  // long time.
  if (qmk_require_administrator(App())) user.save_param(key, value);
}

// The length is counted in bytes: a key of 30 bytes is shown whole, one of 31 is cut and gets
// "...". Callers that need the real key must keep it separately.
std::string ShownKey(const std::string& key) {
  return key.size() > kShownKeyLength ? qmk_utf8_prefix(key, kShownKeyLength) + "..." : key;
}

webui::WLineEdit* AddEdit(webui::WTableCell& cell, const std::string& width, const std::string& name) {
  auto edit = std::make_unique<webui::WLineEdit>();
  edit->setObjectName(name);
  edit->setWidth(webui::WLength(width));
  return cell.addWidget(std::move(edit));
}

// Adds the user's variables from row 2 on; a database error is reported, the rows read stay.
void AddVariableRows(webui::WTable& table, qmv_user& user) {
  try {
    qmk_recordset query(App().client());
    query.add_param("usr_id", user.id());
    const std::string sql =
        "SELECT property, value FROM qmv_user_params WHERE usr_id = :usr_id AND substr(property, 1, 8) = "
        "'uservar.' ORDER BY property";
    // A failed select is thrown so that it takes the same path to ReportDbError as an exception
    // raised while reading the rows.
    if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
    for (int row = 2; !query.is_eof(); query.move_next(), ++row) {
      const std::string key = query.get_val_string("property");
      auto label = std::make_unique<webui::WText>(ShownKey(key), webui::TextFormat::Plain);
      // The label may be shortened, so the tooltip is where the full key can be read.
      label->setToolTip(key);
      label->decorationStyle().setCursor(webui::Cursor::PointingHand);
      table.elementAt(row, 0)->addWidget(std::move(label));
      webui::WLineEdit* value = AddEdit(*table.elementAt(row, 1), "100%", "value_" + key);
      value->setText(query.get_val_string("value"));
      webui::WTableRow* table_row = table.rowAt(row);
      // The key is captured by value because the loop variable ends with each pass, while the user
      // is captured by reference and outlives the dialog.
      value->changed().connect(value->bindSafe([&user, key, value, table_row] {
        StoreParam(user, key, value->text());
        table_row->addStyleClass("success");
      }));
    }
  } catch (const std::exception& error) {
    App().ReportDbError("wdlg_edituser::handle_userVariables", "qmv_user_params", error.what());
  }
}

// Something must follow the prefix: "uservar.x" has 9 characters and passes, "uservar." has 8 and
// fails. The comparison respects case and trims nothing, so "Uservar.x" and a key with a leading
// space fail as well.
bool IsVariableKey(const std::string& key) { return key.size() > 8 && key.compare(0, 8, kPrefix) == 0; }

}  // namespace

void wdlg_user_permissions_dialog(qmv_user& user) {
  auto dialog = Frame("Permisos de usuario", "permissions_dialog", user);
  webui::WContainerWidget& content = *dialog->contents();
  content.addWidget(std::make_unique<webui::WText>("<h4>On Documents tab:</h4>"));
  for (const Permission& permission : kPermissions) {
    auto box = std::make_unique<webui::WCheckBox>(Loc("Permitir:") + " " + Loc(permission.name));
    box->setObjectName(permission.key);
    // Only a stored "1" checks the box; a permission that was never set reads as empty and shows
    // as not granted.
    box->setChecked(user.get_param_value(permission.key, "") == "1");
    webui::WCheckBox* raw = content.addWidget(std::move(box));
    // A copy of the key as a string for the handler, which runs after this pass of the loop has
    // ended.
    const std::string key = permission.key;
    raw->changed().connect(raw->bindSafe([&user, key, raw] { StoreParam(user, key, raw->isChecked() ? "1" : "0"); }));
    content.addWidget(std::make_unique<webui::WBreak>());
  }
  // Waits here until the dialog is closed, which keeps the dialog and the references held by its
  // handlers valid.
  dialog->exec();
}

void wdlg_user_variables_dialog(qmv_user& user) {
  auto dialog = Frame("Variables de usuario", "variables_dialog", user);
  auto* row_layout = dialog->contents()->setLayout(std::make_unique<webui::WHBoxLayout>());
  auto* holder = row_layout->addWidget(std::make_unique<webui::WContainerWidget>(), 1);
  auto* scroll = holder->addWidget(std::make_unique<webui::WScrollArea>());
  scroll->setHeight(webui::WLength(300));
  auto table_widget = std::make_unique<webui::WTable>();
  webui::WTable& table = *table_widget;
  scroll->setWidget(std::move(table_widget));
  table.setObjectName("variables");
  table.setWidth(webui::WLength("100%"));
  for (const char* style : {"table form-inline", "table-bordered", "table-condensed", "table-hover"})
    table.addStyleClass(style);
  table.setHeaderCount(1);
  table.rowAt(0)->setStyleClass("info");
  table.elementAt(0, 0)->setWidth(webui::WLength("50%"));
  table.elementAt(0, 0)->addWidget(std::make_unique<webui::WText>(Loc("Propiedad"), webui::TextFormat::Plain));
  table.elementAt(0, 1)->addWidget(std::make_unique<webui::WText>(Loc("Valor"), webui::TextFormat::Plain));

  webui::WLineEdit* new_key = AddEdit(*table.elementAt(1, 0), "100%", "new_key");
  webui::WLineEdit* new_value = AddEdit(*table.elementAt(1, 1), "150px", "new_value");
  auto add = std::make_unique<webui::WPushButton>(Loc("Añadir"));
  add->setObjectName("add");
  add->setIcon(webui::WLink("qmv/icons_o/16x16/add.png"));
  add->setInline(true);
  webui::WPushButton* add_button = table.elementAt(1, 1)->addWidget(std::move(add));
  AddVariableRows(table, user);

  webui::WDialog* raw = dialog.get();
  // Adding closes the dialog, because the table is built only once and has no row for the new
  // variable; it is listed when the dialog is opened again. A wrong key leaves the dialog open
  // with the typed texts in place.
  add_button->clicked().connect(add_button->bindSafe([&user, new_key, new_value, raw] {
    const std::string key = new_key->text();
    if (!IsVariableKey(key)) {
      webui::WMessageBox::show(
          "Error", HtmlEscaped(Loc("Nombre de propiedad no puede estar en blanco y debe empezar por 'uservar.'")),
          webui::StandardButton::Ok);
      return;
    }
    StoreParam(user, key, new_value->text());
    raw->accept();
  }));
  dialog->exec();
}
