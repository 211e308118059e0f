// The document list's user fields: a value of the field's list written into the selected
// documents, and the upkeep of the value lists ("Mantenimiento", administrators), whose renames
// follow into the documents that hold the value.

#include "qmk_viewdocuments_app.h"

#include "varn_DocList_Model.h"
#include "varn_docview_query.h"

#include <webserver/dialogs/select_icon_dialog.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/HtmlEscape.h>
#include <core/batch/varn_dbfs.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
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
#include <webui/WTableView.h>
#include <webui/WText.h>

#include <cstdio>
#include <set>

namespace {

// Writes list values into documents and maintains the lists themselves.
// set_user_field_for_selection updates the selected rows one by one through update_record and then
// refills the table. The dialog works on a list's table through add_list_value, update_list_value
// and delete_list_value, which reload the cached list after a success, and carries a rename on to
// the documents with update_user_field_value. The flag passed through these calls decides which
// table holds the documents' field.
qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

bool Confirmed() { return qmk_confirmed({"Acción", "¿Está seguro?"}); }

void ShowError(const std::string& text) {
  webui::WMessageBox::show("Error", HtmlEscaped(text), webui::StandardButton::Ok);
}

// Stores an empty icon as NULL. Parameters here are bound by position, not by name, so call this
// exactly where the icon's question mark stands in the statement.
void BindIcon(qmk_recordset& rs, const std::string& icon) {
  if (icon.empty())
    rs.add_param_null("");
  else
    rs.add_param("", icon);
}

webui::WPushButton* RowButton(webui::WTableCell* cell, const std::string& icon, const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>();
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  button->addStyleClass("btn-sm");
  button->setInline(true);
  return cell->addWidget(std::move(button));
}

webui::WLineEdit* RowEdit(webui::WTableCell* cell, const std::string& text, const std::string& name) {
  auto* edit = cell->addNew<webui::WLineEdit>(text);
  edit->setObjectName(name);
  edit->setWidth(webui::WLength("100%"));
  return edit;
}

// A value without an icon shows the search picture, which invites picking one; otherwise the
// stored file name is appended to the icon folder.
std::string IconPath(const std::string& icon) {
  return icon.empty() ? "qmv/icons_o/16x16/find_again.png" : "qmv/icons_o/16X16/" + icon;
}

}  // namespace

// A set flag means qmv_doc_status, whose key is id_doc; otherwise it is the table named before the
// '@' in current_job, whose key is iddoc. Callers that address one document must switch the key
// column by the same flag.
std::string qmk_viewdocuments_app::UserFieldTable(int flag) const {
  return flag ? std::string("qmv_doc_status")
              : DbCatalog::Quote(varn_dbfs::job_table(current_job.substr(0, current_job.find('@'))));
}

// A table name cannot be bound as a parameter, so it is accepted only if the catalog finds it. An
// unknown list and a database error both give an empty string, which callers must treat as "do
// nothing".
std::string qmk_viewdocuments_app::CheckedListTable(const std::string& list) {
  try {
    DbLease lease = App().client().db();
    DbCatalog catalog(*lease);
    if (catalog.FindTable(list).empty()) return "";
    return catalog.CheckedTable(list);
  } catch (const std::exception& e) {
    App().ReportDbError("qmk_viewdocuments_app::CacheExternalUserList", "database", e.what());
    return "";
  }
}

// Writes one value into every selected document. Returns 0 if nothing is selected or the user
// declines, and 1 once the run is through, even if single records failed: update_record reports
// those and the loop goes on.
int qmk_viewdocuments_app::set_user_field_for_selection(const std::string& dbname, const std::string& value, int flag) {
  std::set<int> rows;
  if (table)
    for (const auto& index : table->selectedIndexes()) rows.insert(index.row());
  if (rows.empty()) {
    webui::WMessageBox::show(Loc("Atención"), HtmlEscaped(Loc("Debe seleccionar un documento.")),
                             webui::StandardButton::Ok);
    return 0;
  }
  if (!Confirmed()) return 0;
  // The documents first: a row whose page was dropped is read again, after the changes
  // before it, perhaps in another place.
  std::vector<std::string> ids;
  for (int row : rows) ids.push_back(table_model ? table_model->DocId(row) : "");
  qmk_app& app = App();
  qmk_progress_scope progress(app, "Updating records", "...");
  int i = 0;
  const int total = static_cast<int>(ids.size());
  for (const std::string& doc_id : ids) {
    ++i;
    // A row without an id is skipped but still counted, so the progress text runs up to the total.
    if (doc_id.empty()) continue;
    if (progress) {
      char text[64];
      std::snprintf(text, sizeof text, "Updating %d of %d", i, total);
      progress->SetText(text);
    }
    update_record(doc_id, dbname, value, flag);
  }
  // The progress display is closed before the refill starts.
  progress.close();
  populate_current_view();
  if (table && table_model) {
    table->clearSelection();
    // The selection comes back by row number; rows beyond what the refill has loaded so far are
    // left unselected.
    for (int row : rows)
      if (row < table_model->rowCount()) table->select(table_model->index(row, 0));
  }
  return 1;
}

// Sets the field in one document and logs it as user activity. Returns 1 only if a row was
// changed.
int qmk_viewdocuments_app::update_record(const std::string& doc_id, const std::string& dbname, const std::string& value,
                                         int flag) {
  const view_field* field = view_.Find(dbname);
  // The column name becomes part of the SQL text, so a name that is not a field of the view ends
  // here.
  if (!field) return 0;
  // Drops the screen's reader before the write; the caller's refill creates a new one. The model's
  // page source holds its own reference and can go on reading.
  view_recordset.reset();
  qmk_app& app = App();
  try {
    qmk_recordset rs(app.client());
    // The value is bound first and the id second, in the order of the question marks in SET and
    // WHERE.
    rs.add_param("", value);
    rs.add_param_id("", doc_id);
    const std::string column = DbCatalog::Quote(varn_docview_result_name(dbname));
    const long long changed = rs.execute_or_throw("UPDATE " + UserFieldTable(flag) + " SET " + column + " = ? WHERE " +
                                                  (flag ? "id_doc" : "iddoc") + " = ?");
    // No row with this id: returns before the log call, so the activity log holds no change that
    // did not happen.
    if (changed <= 0) return 0;
  } catch (const std::exception& e) {
    app.ReportDbError("qmk_viewdocuments_app::update_record", "database", e.what());
    return 0;
  }
  qmv_user::log_user_activity(app.client(), app.user().id(), "UpdateUserField", dbname + " set to: " + value, 1, doc_id,
                              "document", 0);
  return 1;
}

// Carries a rename into all documents of the table that hold the old value, selected or not. If
// "Rojo" becomes "Azul", each row with "Rojo" in the column is rewritten. No matching row is not
// an error and still returns 1.
int qmk_viewdocuments_app::update_user_field_value(const std::string& dbname, const std::string& old_value,
                                                   const std::string& new_value, int flag) {
  if (!view_.Find(dbname)) return 0;
  view_recordset.reset();
  qmk_app& app = App();
  try {
    qmk_recordset rs(app.client());
    // The new value is for SET, the old one for WHERE; swapped, the statement would undo renames
    // instead of making them.
    rs.add_param("", new_value);
    rs.add_param("", old_value);
    const std::string column = DbCatalog::Quote(varn_docview_result_name(dbname));
    rs.execute_or_throw("UPDATE " + UserFieldTable(flag) + " SET " + column + " = ? WHERE " + column + " = ?");
  } catch (const std::exception& e) {
    app.ReportDbError("qmk_viewdocuments_app::update_user_field_value", "database", e.what());
    return 0;
  }
  // The document id stays empty because the entry stands for any number of documents.
  qmv_user::log_user_activity(app.client(), app.user().id(), "update_user_field_value",
                              dbname + " set to: " + new_value, 1, "", "", 0);
  return 1;
}

// Adds a value to the list's table. The right is checked here as well as in the menu and the
// dialog, so the method does not rely on its caller. Returns 0 without the right, for an unknown
// list or on a database error.
int qmk_viewdocuments_app::add_list_value(const std::string& list, const std::string& value, const std::string& icon) {
  if (!IsAdministrator()) return 0;
  const std::string checked = CheckedListTable(list);
  if (checked.empty()) return 0;
  try {
    qmk_recordset rs(App().client());
    rs.add_param("", value);
    BindIcon(rs, icon);
    rs.execute_or_throw("INSERT INTO " + checked + " (user_value, user_icon) VALUES (?, ?)");
  } catch (const std::exception& e) {
    App().ReportDbError("qmk_viewdocuments_app::add_list_value", "database", e.what());
    ShowError(Loc("Error insertando en base de datos"));
    return 0;
  }
  // Reached only after the insert has succeeded, so a failure leaves the cached list as it was.
  CacheExternalUserList(list);
  return 1;
}

// Changes the text and icon of the row found by old_value, always writing both; to change just
// one, pass the other as it stands. The documents are not touched: the dialog does that in a
// second step.
int qmk_viewdocuments_app::update_list_value(const std::string& list, const std::string& old_value,
                                             const std::string& new_value, const std::string& icon) {
  if (!IsAdministrator()) return 0;
  const std::string checked = CheckedListTable(list);
  if (checked.empty()) return 0;
  try {
    qmk_recordset rs(App().client());
    // Bound in statement order: new text, icon, then the old text for WHERE.
    rs.add_param("", new_value);
    BindIcon(rs, icon);
    rs.add_param("", old_value);
    rs.execute_or_throw("UPDATE " + checked + " SET user_value = ?, user_icon = ? WHERE user_value = ?");
  } catch (const std::exception& e) {
    App().ReportDbError("qmk_viewdocuments_app::update_list_value", "database", e.what());
    ShowError(Loc("Error insertando en base de datos"));
    return 0;
  }
  CacheExternalUserList(list);
  return 1;
}

// Removes the value from the list only; documents that already hold it keep it.
int qmk_viewdocuments_app::delete_list_value(const std::string& list, const std::string& value) {
  if (!IsAdministrator()) return 0;
  const std::string checked = CheckedListTable(list);
  if (checked.empty()) return 0;
  try {
    qmk_recordset rs(App().client());
    rs.add_param("", value);
    rs.execute_or_throw("DELETE FROM " + checked + " WHERE user_value = ?");
  } catch (const std::exception& e) {
    App().ReportDbError("qmk_viewdocuments_app::delete_list_value", "database", e.what());
    ShowError(e.what());
    return 0;
  }
  CacheExternalUserList(list);
  return 1;
}

// Shows the list as an editable table, where each change is written to the database at once, so
// the close button has nothing to save. Row 0 is the header, row 1 the line for a new value, and
// the stored values start at row 2. dbname and flag serve the renames, which must also reach the
// documents.
void qmk_viewdocuments_app::dlg_list_manteinance(const std::string& list, const std::string& dbname, int flag) {
  if (!qmk_require_administrator(App())) return;
  auto dialog = std::make_unique<webui::WDialog>(Loc("Mantenimiento") + " (" + list + ")");
  webui::WDialog* raw = dialog.get();
  dialog->setObjectName("docs_list_dialog");
  dialog->setWidth(webui::WLength(640));
  dialog->setHeight(webui::WLength(480));
  dialog->setMargin(webui::WLength(0));
  auto* layout = dialog->contents()->setLayout(std::make_unique<webui::WHBoxLayout>());
  auto* holder = layout->addWidget(std::make_unique<webui::WContainerWidget>(), 1);
  auto* scroll = holder->addWidget(std::make_unique<webui::WScrollArea>());
  scroll->setHeight(webui::WLength(300));
  auto owned = std::make_unique<webui::WTable>();
  webui::WTable* rows = owned.get();
  scroll->setWidget(std::move(owned));
  rows->setObjectName("docs_list_table");
  rows->setWidth(webui::WLength("100%"));
  for (const char* style : {"table form-inline", "table-bordered", "table-condensed", "table-hover"})
    rows->addStyleClass(style);
  rows->setHeaderCount(1);
  const char* headers[] = {"#", "Valor", "Icono", "Icono"};
  for (int c = 0; c < 4; ++c) rows->elementAt(0, c)->addNew<webui::WText>(Loc(headers[c]), webui::TextFormat::Plain);
  rows->elementAt(0, 1)->setWidth(webui::WLength("50%"));
  rows->rowAt(0)->setStyleClass("info");

  webui::WPushButton* add = RowButton(rows->elementAt(1, 0), "qmv/icons_o/16x16/add.png", "add");
  webui::WLineEdit* new_value = RowEdit(rows->elementAt(1, 1), "", "new_value");
  webui::WLineEdit* new_icon = RowEdit(rows->elementAt(1, 2), "", "new_icon");
  webui::WPushButton* pick = RowButton(rows->elementAt(1, 3), "qmv/icons_o/16x16/find_again.png", "pick");
  pick->clicked().connect(bindSafe([new_icon] { new_icon->setText(select_icon_dialog("")); }));
  add->clicked().connect(bindSafe([this, list, new_value, new_icon, raw] {
    if (new_value->text().empty()) {
      ShowError(Loc("El valor no puede estar en blanco"));
      return;
    }
    // A successful insert closes the dialog, so the new value appears when it is next opened;
    // after a failure it stays open with the text still there.
    if (add_list_value(list, new_value->text(), new_icon->text())) raw->accept();
  }));

  std::vector<std::pair<std::string, std::string>> values;
  const std::string checked = CheckedListTable(list);
  // For an unknown list, or if the query below fails, the dialog still opens, with the entry line
  // and whatever rows were read.
  if (!checked.empty()) {
    try {
      qmk_recordset rs(App().client());
      if (!rs.do_select("SELECT user_value, user_icon FROM " + checked + " ORDER BY user_value"))
        throw std::runtime_error(rs.last_error());
      for (; !rs.is_eof(); rs.move_next())
        values.push_back({rs.get_val_string("user_value"), rs.get_val_string("user_icon")});
    } catch (const std::exception& e) {
      App().ReportDbError("qmk_viewdocuments_app::dlg_list_manteinance", "database", e.what());
    }
  }
  for (const auto& [value, icon] : values) {
    // Taken before the row's first cell is created: elementAt enlarges the table, so rowCount
    // would then already include it.
    const int row = rows->rowCount();
    // The value the row stands for in the list; it follows the row's own renames.
    auto stored = std::make_shared<std::string>(value);
    webui::WPushButton* remove = RowButton(rows->elementAt(row, 0), "qmv/icons_o/16x16/delete.png", "delete");
    webui::WLineEdit* value_edit = RowEdit(rows->elementAt(row, 1), value, "value");
    webui::WLineEdit* icon_edit = RowEdit(rows->elementAt(row, 2), icon, "icon");
    webui::WPushButton* icon_button = RowButton(rows->elementAt(row, 3), IconPath(icon), "icon_button");
    webui::WTableRow* table_row = rows->rowAt(row);
    remove->clicked().connect(bindSafe([this, list, rows, remove, value_edit] {
      if (!Confirmed() || !delete_list_value(list, value_edit->text())) return;
      // Finds the row by its button, since earlier deletions move the rows up and a number
      // remembered from building would point to another value. The count is checked first because
      // widget(0) needs a widget in the cell.
      for (int r = 1; r < rows->rowCount(); ++r)
        if (rows->elementAt(r, 0)->count() > 0 && rows->elementAt(r, 0)->widget(0) == remove) {
          rows->removeRow(r);
          break;
        }
    }));
    // The list is changed first, and if that fails the documents are left alone. *stored moves on
    // last because both updates search by the old text: after "Rojo" becomes "Azul", the row's
    // next change looks for "Azul".
    value_edit->changed().connect(bindSafe([this, list, dbname, flag, stored, value_edit, icon_edit, table_row] {
      const std::string renamed = value_edit->text();
      if (!update_list_value(list, *stored, renamed, icon_edit->text())) return;
      table_row->addStyleClass("success");
      update_user_field_value(dbname, *stored, renamed, flag);
      *stored = renamed;
    }));
    // Shares stored with the rename handler, so after a rename it still finds the row in the list.
    // The button's picture changes only once the new icon has been written.
    icon_edit->changed().connect(bindSafe([this, list, stored, value_edit, icon_edit, icon_button, table_row] {
      if (!update_list_value(list, *stored, value_edit->text(), icon_edit->text())) return;
      icon_button->setIcon(webui::WLink(IconPath(icon_edit->text())));
      table_row->addStyleClass("success");
    }));
    // Opens the picker with the present icon, shows the choice and writes it; the row turns green
    // only if the write succeeds.
    icon_button->clicked().connect(bindSafe([this, list, stored, value_edit, icon_edit, icon_button, table_row] {
      const std::string chosen = select_icon_dialog(icon_edit->text());
      icon_edit->setText(chosen);
      icon_button->setIcon(webui::WLink(IconPath(chosen)));
      if (update_list_value(list, *stored, value_edit->text(), chosen)) table_row->addStyleClass("success");
    }));
  }
  auto* close = dialog->footer()->addNew<webui::WPushButton>(Loc("Cerrar"));
  close->setObjectName("close");
  close->setIcon(webui::WLink("qmv/icons_o/16x16/check.png"));
  close->clicked().connect(raw->bindSafe([raw] { raw->accept(); }));
  dialog->contents()->enterPressed().connect(raw->bindSafe([raw] { raw->accept(); }));
  dialog->contents()->escapePressed().connect(raw->bindSafe([raw] { raw->reject(); }));
  // Returns once the dialog is accepted or rejected. The dialog lives in this method until then,
  // so the widget pointers held by the handlers stay valid while it is open.
  dialog->exec();
}
