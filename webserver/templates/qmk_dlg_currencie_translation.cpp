/*
 * Shows a database table in an editable grid and writes each change back at once. ShowDialog
 * creates the grid and the entry form, and Populate loads the rows. User events enter through the
 * handle_ methods, which call do_insert, do_update or do_delete. A successful insert or delete
 * reloads the grid, while an edited cell is only updated in place. Two members tie the grid to the
 * database: row_src_ holds the key each row is stored under, and ready_ tells a user's edit from a
 * change made while loading.
 */
#include "qmk_dlg_currencie_translation.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_helpers.h>

#include <common/HtmlEscape.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WTemplate.h>
#include <webui/WVBoxLayout.h>
#include <webui/WValidator.h>

#include <cstdio>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
constexpr const char* kTable = "varnsys_xls_currency_trans";
// The four placeholders are filled by name in CreateForm, so a renamed one must be changed in both
// places.
constexpr const char* kForm =
    "<div class='form-inline'><div class='form-group'>${deleteRowBtn}</div></div>"
    "<div class='form-inline'>\t\t<div class='form-group'>${src} &nbsp; ${trans} &nbsp;&nbsp; ${addRowBtn} "
    "</div></div>";

// The mandatory validator makes an empty edit report a state other than Valid, which is what
// handle_add_clicked tests. The caller receives ownership and passes it on to the form.
std::unique_ptr<webui::WLineEdit> MandatoryEdit(const std::string& name, const std::string& empty_text) {
  auto edit = std::make_unique<webui::WLineEdit>();
  edit->setObjectName(name);
  edit->setPlaceholderText(empty_text);
  auto validator = std::make_shared<webui::WValidator>();
  validator->setMandatory(true);
  edit->setValidator(validator);
  return edit;
}

std::unique_ptr<webui::WStandardItem> EditableItem(const std::string& text) {
  auto item = std::make_unique<webui::WStandardItem>(text);
  item->setEditable(true);
  return item;
}

// Does nothing without a session or a signed-in user; has_user() is tested first because the entry
// needs the user's id.
void LogActivity(const std::string& activity, const std::string& description, int code) {
  qmk_app* app = qmk_app::instance();
  if (app && app->has_user())
    qmv_user::log_user_activity(app->client(), app->user().id(), activity, description, code, "", "", 0);
}

}  // namespace

qmk_dlg_currencie_translation::qmk_dlg_currencie_translation(const std::string& title) : webui::WDialog(title) {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::qmk_dlg_currencie_translation");
  setObjectName("currency_dialog");
}

qmk_dlg_currencie_translation::~qmk_dlg_currencie_translation() {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::~qmk_dlg_currencie_translation");
}

bool qmk_dlg_currencie_translation::ShowDialog() {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::ShowDialog");
  setWidth(webui::WLength(382));
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  auto* accept_button = footer()->addNew<webui::WPushButton>(qmk_loc_current("Aceptar"));
  accept_button->setObjectName("currency_accept");
  accept_button->setIcon(webui::WLink("qmv/icons_o/24x24/ok.png"));
  accept_button->clicked().connect([this] { accept(); });
  contents()->escapePressed().connect([this] { reject(); });
  // The table and the form must both exist before Populate runs: it fills model_, configures view_
  // and, through handle_selection_changed, sets the state of delete_button_. The layout owns the
  // widgets and the members only point at them.
  view_ = layout->addWidget(CreateTable(), 0);
  layout->addWidget(CreateForm(), 0);
  Populate();
  return exec() == webui::DialogCode::Accepted;
}

std::unique_ptr<webui::WTableView> qmk_dlg_currencie_translation::CreateTable() {
  model_ = std::make_shared<webui::WStandardItemModel>();
  // Connected once, before any row exists, so changes made by loading could arrive here too;
  // ready_ filters them out in handle_item_changed.
  model_->itemChanged().connect([this](webui::WStandardItem* item) { handle_item_changed(item); });
  auto view = std::make_unique<webui::WTableView>();
  view->setObjectName("currency_table");
  view->selectionChanged().connect([this] { handle_selection_changed(); });
  return view;
}

std::unique_ptr<webui::WWidget> qmk_dlg_currencie_translation::CreateForm() {
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* form = box->addNew<webui::WTemplate>(kForm);
  src_edit_ = form->bindWidget("src", MandatoryEdit("currency_src", qmk_loc_current("Traducir a")));
  trans_edit_ = form->bindWidget("trans", MandatoryEdit("currency_trans", qmk_loc_current("Buscar")));
  auto* add = form->bindWidget("addRowBtn", std::make_unique<webui::WPushButton>(qmk_loc_current("Añadir")));
  add->setObjectName("currency_add");
  add->setStyleClass("btn-success");
  add->clicked().connect([this] { handle_add_clicked(); });
  delete_button_ = form->bindWidget("deleteRowBtn", std::make_unique<webui::WPushButton>(qmk_loc_current("Borrar")));
  delete_button_->setObjectName("currency_delete");
  delete_button_->setStyleClass("btn-danger");
  // Nothing is selected yet; handle_selection_changed enables the button later.
  delete_button_->disable();
  delete_button_->clicked().connect([this] { handle_delete_clicked(); });
  return box;
}

// Rebuilds model and key map from scratch, then applies the view settings. A database error is
// reported through the session, and the view still gets the model with the rows read up to that
// point.
bool qmk_dlg_currencie_translation::Populate() {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::Populate");
  // Held false during the whole reload, so that filling the cells is not mistaken for user edits
  // and sent back as UPDATE statements.
  ready_ = false;
  model_->clear();
  model_->insertColumns(0, 2);
  model_->setHeaderData(0, webui::Orientation::Horizontal, qmk_loc_current("Traducir a"), webui::ItemDataRole::Display);
  model_->setHeaderData(1, webui::Orientation::Horizontal, qmk_loc_current("Buscar"), webui::ItemDataRole::Display);
  // The map is keyed by row number, so entries from the previous load would point at the wrong
  // rows after a reload.
  row_src_.clear();
  qmk_app* app = qmk_app::instance();
  try {
    qmk_recordset query(app->client());
    // A failed select is turned into an exception so that it takes the same reporting path as an
    // exception thrown while reading.
    if (!query.do_select("SELECT src, trans FROM varnsys_xls_currency_trans ORDER BY src"))
      throw std::runtime_error(query.last_error());
    for (; !query.is_eof(); query.move_next()) {
      const std::string src = query.get_val_string("src");
      webui::WStandardItem::Items row;
      row.push_back(EditableItem(src));
      row.push_back(EditableItem(query.get_val_string("trans")));
      // rowCount() is read before the row is appended, so it equals the index the row is about to
      // get: 0 for the first row, 2 for the third. Moving this below appendRow would shift each
      // key by one.
      row_src_[model_->rowCount()] = src;
      model_->appendRow(std::move(row));
    }
  } catch (const std::exception& error) {
    app->ReportDbError("qmk_dlg_currencie_translation::Populate", kTable, error.what());
  }
  view_->setHeight(webui::WLength(300));
  view_->setAlternatingRowColors(true);
  view_->setSelectionMode(webui::SelectionMode::Single);
  view_->setColumnAlignment(0, webui::AlignmentFlag::Center);
  view_->setColumnWidth(0, webui::WLength(160));
  view_->setColumnWidth(1, webui::WLength(160));
  view_->setModel(model_);
  view_->setEditTriggers(webui::EditTrigger::SingleClicked | webui::EditTrigger::SelectedClicked);
  // Brings the delete button in line with the selection after the reload, without relying on a
  // signal from the view.
  handle_selection_changed();
  ready_ = true;
  return true;
}

// The database's reason can quote what the user typed, so the filled text is escaped as a whole
// before it is shown.
void qmk_dlg_currencie_translation::ShowDbError(const std::string& description) {
  webui::WMessageBox::show("Error", HtmlEscaped(qmk_fill_text("Source : %s -Description : %s", {kTable, description})),
                           webui::StandardButton::Ok);
}

void qmk_dlg_currencie_translation::handle_add_clicked() {
  // Both edits must be filled. If the first is not valid, the second is not validated in this
  // attempt.
  if (src_edit_->validate() != webui::ValidationState::Valid ||
      trans_edit_->validate() != webui::ValidationState::Valid) {
    webui::WMessageBox::show(qmk_loc_current("Error"), HtmlEscaped(qmk_loc_current("Obligatorio:")),
                             webui::StandardButton::Ok);
    return;
  }
  // do_insert has already shown the reason for a failure, so the entries are simply kept for
  // correction. After a success the reload puts the new row at its place in the src order and
  // gives it an entry in row_src_.
  if (!do_insert(src_edit_->text(), trans_edit_->text())) return;
  src_edit_->setText("");
  trans_edit_->setText("");
  Populate();
}

bool qmk_dlg_currencie_translation::do_insert(const std::string& src, const std::string& trans) {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::do_insert");
  qmk_app* app = qmk_app::instance();
  qmk_recordset query(app->client());
  query.add_param("src", src);
  query.add_param("trans", trans);
  // The parameters were added in the order of the question marks. A negative result means failure;
  // zero or more counts as success.
  if (query.do_execute("INSERT INTO varnsys_xls_currency_trans (src, trans) VALUES (?, ?)") >= 0) return true;
  const std::string report =
      qmk_fill_text("varnsys_xls_currency_trans::Source : %s::Description : %s \n", {kTable, query.last_error()});
  // A failed insert is reported three times: on standard output, in the session's status text and
  // in a message box.
  std::fputs(report.c_str(), stdout);
  app->AddStatusText(report, 0, 0);
  ShowDbError(query.last_error());
  return false;
}

void qmk_dlg_currencie_translation::handle_selection_changed() {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::handle_selection_changed");
  delete_button_->setDisabled(view_->selectedIndexes().empty());
}

void qmk_dlg_currencie_translation::handle_delete_clicked() {
  const auto selected = view_->selectedIndexes();
  // The handler acts on exactly one selected index; with none or several it leaves without asking.
  if (selected.size() != 1) return;
  // The key is taken from column 0 of the selected row, whichever column the selected index
  // belongs to.
  const std::string key = model_->item(selected.front().row(), 0)->text();
  const qmk_question question{"Atención",
                              "¿Desea eliminar la configuración '%s'?",
                              {key},
                              webui::StandardButton::Yes | webui::StandardButton::No};
  // The delete is passed as a callback, so it is the helper that decides whether it runs. The grid
  // is reloaded only when the helper returns true, which also renumbers the rows in row_src_.
  if (qmk_confirm_then_record(
          question, [this, &key] { return do_delete(key); }, qmk_activity_row{kTable, "ID: " + key, 5, "", ""}))
    Populate();
}

bool qmk_dlg_currencie_translation::do_delete(const std::string& src) {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::do_delete");
  qmk_recordset query(qmk_app::instance()->client());
  query.add_param("src", src);
  if (query.do_execute("DELETE FROM varnsys_xls_currency_trans WHERE src = ?") >= 0) return true;
  ShowDbError(query.last_error());
  return false;
}

// Saves the whole row whichever cell was changed. The old key is needed to find the record when
// src itself was edited: if row 2 was read as "A" and now says "B", do_update gets "B" as the new
// key and "A" as the old one. Then the map entry becomes "B", so the next edit of that row finds
// the record. If the update fails, the entry stays "A", as in the database.
void qmk_dlg_currencie_translation::handle_item_changed(webui::WStandardItem* item) {
  if (!ready_ || !item) return;
  const int row = item->row();
  auto old_src = row_src_.find(row);
  // A row without a remembered key cannot be matched to a record, so its change is ignored.
  if (old_src == row_src_.end()) return;
  const std::string new_src = model_->item(row, 0)->text();
  const std::string trans = model_->item(row, 1)->text();
  if (do_update(new_src, trans, old_src->second)) old_src->second = new_src;
}

bool qmk_dlg_currencie_translation::do_update(const std::string& new_src, const std::string& trans,
                                              const std::string& old_src) {
  CNFLogAv log(kProgram, "qmk_dlg_currencie_translation::do_update");
  qmk_recordset query(qmk_app::instance()->client());
  // The name "src" is added twice on purpose: first the new value for SET, last the old one for
  // WHERE. The order of the three calls must follow the question marks.
  query.add_param("src", new_src);
  // Clearing the cell stores NULL rather than an empty string.
  if (trans.empty())
    query.add_param_null("trans");
  else
    query.add_param("trans", trans);
  query.add_param("src", old_src);
  if (query.do_execute("UPDATE varnsys_xls_currency_trans SET src = ?, trans = ? WHERE src = ?") < 0) {
    ShowDbError(query.last_error());
    return false;
  }
  // Logged only after the statement succeeded, so a refused edit leaves no activity entry.
  LogActivity(std::string(kTable) + " src set to: " + new_src, "", 1);
  return true;
}
