/*
 * Shows a batch's documents in a web table and keeps the rows in step with a text filter and
 * column settings saved per user. CreateView makes the widgets, InitModel lays out the columns,
 * and PopulateBatch empties the rows and lets UpdateBatchData(0) append the matching documents; a
 * nonzero argument rewrites the existing rows instead. Column 0 of a row carries the document
 * pointer, through which refresh and selection find the document again. Header, append and refresh
 * each ask ColumnFields for the field list, so they line up only while the job's fields and the
 * user's rights stay the same.
 */
#include "qmk_batch_tableview.h"

#include "BatchGridDelegate.h"
#include "varn_BatchData_Model.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <common/TextUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmv_user.h>
#include <webui/ItemValue.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// One above User because column 0 already stores the document number under User.
constexpr int kDocumentRole = webui::ItemDataRole::User + 1;
constexpr const char* kErrorMark = "qmv/icons_o/16x16/error_red.png";
constexpr const char* kOkMark = "qmv/icons_o/16x16/check_green.png";

// The toolbar owns the button, so the returned pointer is good only as long as the toolbar lives.
// Tab index -1 keeps the button out of the keyboard's tab order.
webui::WPushButton* AddToolButton(webui::WToolBar* toolbar, const std::string& icon, const std::string& tooltip) {
  auto* button = toolbar->addButton(std::make_unique<webui::WPushButton>());
  button->setIcon(webui::WLink(icon));
  button->setToolTip(qmk_loc_current(tooltip));
  button->setTabIndex(-1);
  return button;
}

void AddSeparator(webui::WToolBar* toolbar) {
  // XHTML format makes the entity a real space; as plain text it would show its characters.
  auto* separator = toolbar->addWidget(std::make_unique<webui::WText>("&nbsp;", webui::TextFormat::XHTML));
  separator->setStyleClass("qmk-toolbar-separator");
}

}  // namespace

// The batch is borrowed, not owned. The timer is only prepared here and first runs when
// Handle_SearchBoxEdited starts it.
qmk_batch_tableview::qmk_batch_tableview(C_Varnex_Batch* batch_) : batch(batch_) {
  filter_timer = std::make_unique<webui::WTimer>();
  filter_timer->setInterval(std::chrono::milliseconds(1000));
  filter_timer->timeout().connect([this] { filter_update_timer(); });
}

// The timer's slot captures this, so it is stopped and destroyed before the other members go.
qmk_batch_tableview::~qmk_batch_tableview() {
  if (filter_timer) filter_timer->stop();
  filter_timer.reset();
}

// Property tests are exact string matches. A field without the "active" property counts as active,
// and only the value "0" takes its column away.
bool qmk_batch_tableview::IsFieldColumn(const varn_user_field_info& field, bool administrator) {
  if (field.get_property("xsd_group") == "1") return false;
  if (field.get_property("webgroup_heading") == "true") return false;
  if (field.GetVisibleTo() == "administrators" && !administrator) return false;
  return field.get_property("active", "1") != "0";
}

// An empty word list matches everything. The search is by substring and case-sensitive, so callers
// pass both sides in lower case; "acm 03" as two words matches "0003 acme norte", in whatever
// order they occur.
bool qmk_batch_tableview::MatchesWords(const std::vector<std::string>& words, const std::string& search_text) {
  return std::all_of(words.begin(), words.end(),
                     [&](const std::string& word) { return search_text.find(word) != std::string::npos; });
}

// Padding never cuts: position 0 gives "0001" and position 12344 gives "12345". Sixteen bytes hold
// the longest int with its sign and terminator.
std::string qmk_batch_tableview::DocumentNumber(int position) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", position + 1);
  return text;
}

// The width is keyed by the column's index, not the field's name, so it belongs to a place in the
// table. Changing this format loses the widths users have saved.
std::string qmk_batch_tableview::ColumnWidthKey(const std::string& job_basedir, int column) {
  return "qmk_batch_tableview_" + job_basedir + "_" + std::to_string(column);
}

// This bar is just part of the key; the one that separates headers is in the stored value.
std::string qmk_batch_tableview::HiddenColumnsKey(const std::string& job_guid) { return job_guid + "|hidden_columns"; }

std::string qmk_batch_tableview::WidthText(double pixels) {
  char text[64];
  std::snprintf(text, sizeof text, "%.04f", pixels);
  return text;
}

// Parsing stops at the first character that is not part of a number and the fraction is cut off,
// so "120.5000" gives 120. InitModel takes 0 as no saved width.
int qmk_batch_tableview::WidthFromText(const std::string& text) {
  if (text.empty()) return 0;
  return static_cast<int>(std::strtod(text.c_str(), nullptr));
}

// Without a session or a user the answer is false, which keeps administrator fields out of the
// columns.
bool qmk_batch_tableview::UserIsAdministrator() const {
  qmk_app* app = qmk_app::instance();
  return app && app->has_user() && app->user().IsAdministrator();
}

// No session, no user and an unset parameter all come back as empty text, so callers need no
// separate check.
std::string qmk_batch_tableview::UserParam(const std::string& key) const {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user()) return {};
  return app->user().get_param_value(key, "");
}

// Without a logged-in user the value is silently dropped.
void qmk_batch_tableview::SaveUserParam(const std::string& key, const std::string& value) const {
  qmk_app* app = qmk_app::instance();
  if (app && app->has_user()) app->user().save_param(key, value);
}

// Keeps the job's field order. Entry i belongs to table column i + 2, because status and number
// come first; InitModel, AppendDocumentRow and RefreshRow all count on this.
std::vector<varn_user_field_info*> qmk_batch_tableview::ColumnFields() const {
  std::vector<varn_user_field_info*> fields;
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  if (!job) return fields;
  const bool administrator = UserIsAdministrator();
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (field && IsFieldColumn(*field, administrator)) fields.push_back(field);
  }
  return fields;
}

std::unique_ptr<webui::WVBoxLayout> qmk_batch_tableview::CreateView(int filter_flag) {
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto bar = std::make_unique<webui::WToolBar>();
  // The raw pointer is taken before the bar moves into the layout below; from then on the caller's
  // widget tree owns it. The table is handled the same way.
  toolbar = bar.get();
  toolbar->setObjectName("batch_grid_toolbar");
  auto* refresh = AddToolButton(toolbar, "qmv/icons_o/16x16/refresh.png", "Refrescar");
  refresh->setObjectName("batch_grid_refresh");
  AddSeparator(toolbar);
  // With a zero flag the four button members stay null, so code that uses them has to check.
  if (filter_flag) {
    bt_to_index = AddToolButton(toolbar, "qmv/icons_o/16x16/keyboard.png", "Ver documentos para indexar");
    bt_indexed = AddToolButton(toolbar, "qmv/icons_o/16x16/checks.png", "Ver documentos indexados");
    AddSeparator(toolbar);
    bt_all = AddToolButton(toolbar, "qmv/icons_o/16x16/documents_empty.png", "Ver todos los documentos");
    bt_errors = AddToolButton(toolbar, "qmv/icons_o/16x16/error.png", "Ver documentos con errores");
    connections_.emplace_back(refresh->clicked().connect([this] { Handle_btRefresh_clicked(); }));
  }
  filter_edit = toolbar->addWidget(std::make_unique<webui::WLineEdit>(), webui::AlignmentFlag::Right);
  filter_edit->setObjectName("batch_grid_filter");
  filter_edit->setPlaceholderText(qmk_loc_current("Escriba filtro..."));
  filter_edit->setWidth(webui::WLength(220));
  filter_edit->setTabIndex(-1);
  // Every change of the text counts, pasted or cut text too, not only typed keys.
  connections_.emplace_back(filter_edit->textInput().connect([this] { Handle_SearchBoxEdited(); }));
  layout->addWidget(std::move(bar), 0);

  auto table = std::make_unique<webui::WTableView>();
  view = table.get();
  view->setObjectName("batch_grid");
  view->addStyleClass("table-striped");  // alternating row colours
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setDragEnabled(false);
  view->setHeight(webui::WLength(256));
  connections_.emplace_back(
      view->columnResized().connect([this](int column, webui::WLength width) { Handle_ColumnResized(column, width); }));
  connections_.emplace_back(view->selectionChanged().connect([this] { handle_selection_changed(); }));
  layout->addWidget(std::move(table), 1);
  return layout;
}

// Starts the columns afresh and leaves the table without rows, so PopulateBatch has to follow to
// show documents.
void qmk_batch_tableview::InitModel() {
  // The same model object is reused, so whoever shares it keeps seeing the current data.
  if (!model) model = std::make_shared<varn_BatchData_Model>();
  model->clear();
  const std::vector<varn_user_field_info*> fields = ColumnFields();
  // Two fixed columns plus one per field: three fields make five columns, with the fields at 2 to
  // 4. They are inserted before the view gets the model, so the widths below apply to columns that
  // exist.
  model->insertColumns(0, static_cast<int>(fields.size()) + 2);
  model->setHeaderData(0, webui::Orientation::Horizontal, std::string("#"));
  model->setHeaderData(1, webui::Orientation::Horizontal, std::string("Id"));
  if (view) {
    view->setModel(model);
    view->setColumnResizeEnabled(true);
    view->setColumnWidth(0, webui::WLength(20));
    view->setColumnWidth(1, webui::WLength(70));
  }
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  int column = 2;
  for (varn_user_field_info* field : fields) {
    model->setHeaderData(column, webui::Orientation::Horizontal, field->GetDisplayName());
    const int width = job ? WidthFromText(UserParam(ColumnWidthKey(job->job_basedir(), column))) : 0;
    // A width of 0 means nothing usable was saved, and the view keeps its own default.
    if (view && width > 0) view->setColumnWidth(column, webui::WLength(width));
    ++column;
  }
  value_delegate = std::make_shared<BatchGridDelegate>(view);
  value_delegate->setTextFormat("%.1f");
  id_delegate = std::make_shared<BatchGridDelegate>(view);
  if (view) view->setItemDelegate(value_delegate);
}

// Called for each resize the view reports. The width is stored in pixels whatever its unit, so
// 120.5 pixels is saved as "120.5000" and read back as 120.
void qmk_batch_tableview::Handle_ColumnResized(int column, const webui::WLength& width) {
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  if (!job) return;
  SaveUserParam(ColumnWidthKey(job->job_basedir(), column), WidthText(width.toPixels()));
}

// Returns false without a batch, leaving the rows as they were. The columns are built here only
// when there is no model yet; a later change of fields needs InitModel first.
bool qmk_batch_tableview::PopulateBatch() {
  filter_timer->stop();
  if (!batch) return false;
  if (!model) InitModel();
  // Rows have to go first because UpdateBatchData(0) only appends; without this each call would
  // list the documents again.
  if (model->rowCount() > 0) model->removeRows(0, model->rowCount());
  UpdateBatchData(0);
  return true;
}

// The icon comes from a static lookup and needs no session, while the tooltip does and is empty
// without one.
void qmk_batch_tableview::FillStatus(webui::WStandardItem* item, varn_item* document) const {
  const std::string status = document->get_FieldValue("doc_status", "");
  item->setIcon(qmk_app::Get_DocumentStatusIcon(status));
  const qmk_app* app = qmk_app::instance();
  item->setToolTip(app ? app->Get_DocumentStatusTooltip(status) : std::string());
}

void qmk_batch_tableview::FillIdMark(webui::WStandardItem* item, varn_item* document, bool new_row) const {
  if (document->val_error) {
    item->setIcon(kErrorMark);
    item->setToolTip(document->get_ValStateInfo());
    return;
  }
  item->setIcon(kOkMark);
  if (new_row) item->setToolTip("");
}

void qmk_batch_tableview::FillFieldCell(webui::WStandardItem* item, varn_item* document,
                                        const varn_user_field_info& field) {
  item->setData(document->get_FieldValue(field.GetName(), ""), webui::ItemDataRole::Edit);
  // Only the stored text "0" under "sysval_" plus the field name marks a failed check. A missing
  // entry reads as empty and counts as no error.
  if (document->get_FieldValue("sysval_" + field.GetName(), "") == "0") {
    item->setIcon(kErrorMark);
    item->setToolTip(document->get_FieldValue("sysval_txt_" + field.GetName(), ""));
    return;
  }
  // RefreshRow reuses cells, so the mark and text of an earlier error must be wiped once the field
  // passes.
  item->setIcon("");
  item->setToolTip("");
}

// Joins number and lower-cased values with spaces: position 2 with "ACME" and "Norte" gives "0003
// acme norte". Filter words are split at spaces, so one word cannot match across two values.
std::string qmk_batch_tableview::SearchText(varn_item* document, int position,
                                            const std::vector<varn_user_field_info*>& fields) const {
  std::string text = DocumentNumber(position);
  for (const varn_user_field_info* field : fields)
    text += " " + ToLowerAscii(document->get_FieldValue(field->GetName(), ""));
  return text;
}

// Cells are pushed in the column order InitModel sets up: status, number, then fields. The row
// keeps a bare document pointer, so the rows must be rebuilt before the batch drops its documents.
void qmk_batch_tableview::AppendDocumentRow(varn_item* document, int position,
                                            const std::vector<varn_user_field_info*>& fields) {
  webui::WStandardItem::Items row;
  auto status = std::make_unique<webui::WStandardItem>();
  FillStatus(status.get(), document);
  status->setData(DocumentNumber(position), webui::ItemDataRole::User);
  // Stored as varn_item* exactly, the type RowDocument casts to; a const pointer here would make
  // every lookup return null.
  status->setData(document, kDocumentRole);
  row.push_back(std::move(status));
  auto number = std::make_unique<webui::WStandardItem>(DocumentNumber(position));
  FillIdMark(number.get(), document, true);
  row.push_back(std::move(number));
  for (const varn_user_field_info* field : fields) {
    auto cell = std::make_unique<webui::WStandardItem>();
    FillFieldCell(cell.get(), document, *field);
    row.push_back(std::move(cell));
  }
  model->appendRow(std::move(row));
}

varn_item* qmk_batch_tableview::RowDocument(int row) const {
  if (!model) return nullptr;
  webui::WStandardItem* item = model->item(row, 0);
  if (!item) return nullptr;
  std::any value = item->data(kDocumentRole);
  // The pointer form of any_cast yields null for an empty or differently typed value instead of
  // throwing.
  auto* document = std::any_cast<varn_item*>(&value);
  return document ? *document : nullptr;
}

std::vector<int> qmk_batch_tableview::ChosenRows() const {
  std::vector<int> rows;
  if (view)
    for (const webui::WModelIndex& index : view->selectedIndexes()) rows.push_back(index.row());
  // A row can be reported through more than one index, so rows are sorted and doubles removed: 4,
  // 1, 4 becomes 1, 4.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty() && model)
    for (int row = 0; row < model->rowCount(); ++row) rows.push_back(row);
  return rows;
}

// Rewrites the cells in place, which leaves the row where it is. A row without a document is
// skipped.
void qmk_batch_tableview::RefreshRow(int row, const std::vector<varn_user_field_info*>& fields) {
  varn_item* document = RowDocument(row);
  if (!document) return;
  FillStatus(model->item(row, 0), document);
  FillIdMark(model->item(row, 1), document, false);
  int column = 2;
  for (const varn_user_field_info* field : fields) {
    if (webui::WStandardItem* cell = model->item(row, column)) FillFieldCell(cell, document, *field);
    // Advances even when a cell is absent, so that later fields stay in their own columns.
    ++column;
  }
}

void qmk_batch_tableview::UpdateBatchData(int update) {
  if (!model || !batch) return;
  std::vector<std::string> words;
  // filter_text is already lower case, as SearchText is, so the comparison ignores the case the
  // user typed.
  SplitString(" ", filter_text, words);
  const std::vector<varn_user_field_info*> fields = ColumnFields();
  if (update) {
    // Neither the filter nor the visible flag is applied again here: a row stays even if its new
    // values no longer match.
    for (int row = 0; row < model->rowCount(); ++row) RefreshRow(row, fields);
  } else {
    varn_fs& tree = batch->GetFS();
    for (int position = 0; position < tree.get_item_count(); ++position) {
      varn_item* document = tree.get_item(position);
      if (!document || !document->visible) continue;
      if (!words.empty() && !MatchesWords(words, SearchText(document, position, fields))) continue;
      // The number comes from the position in the batch, not from the row. If the filter drops
      // positions 0 and 1, the first row still shows "0003", so a row index must not be used as a
      // document position.
      AppendDocumentRow(document, position, fields);
    }
  }
  UpdateHiddenColumns();
}

// Reloads the user's list and sets each field column both ways, so a column taken off the list
// shows again. Columns are matched by header text: "Cliente|Fecha" hides those two, and fields
// sharing a display name hide together. Columns 0 and 1 are left alone.
void qmk_batch_tableview::UpdateHiddenColumns() {
  if (!view || !model || !batch || !batch->GetJob()) return;
  hidden_columns.clear();
  std::vector<std::string> parts;
  SplitString("|", UserParam(HiddenColumnsKey(batch->GetJob()->GetGuid())), parts);
  for (const std::string& part : parts) hidden_columns[part] = "1";
  for (int column = 2; column < model->columnCount(); ++column) {
    const std::string header = webui::asString(model->headerData(column));
    view->setColumnHidden(column, hidden_columns.count(header) > 0);
  }
}

void qmk_batch_tableview::set_selected_fsdoc(varn_item* document) {
  if (!model) return;
  // Silences handle_selection_changed while the view's selection is set from code; otherwise the
  // owner would be told of a choice it made itself. Each path past this point has to reach the
  // reset below.
  notify_selection = 0;
  for (int row = 0; row < model->rowCount(); ++row) {
    varn_item* row_document = RowDocument(row);
    if (!row_document) continue;
    if (row_document == document) {
      if (view) view->select(model->index(row, 0));
      row_document->set_selected(1, 0);
    } else {
      // Every other listed document loses its mark, so a document not in the rows, or null, leaves
      // none of them marked.
      row_document->set_selected(0, 0);
    }
  }
  notify_selection = 1;
}

void qmk_batch_tableview::handle_selection_changed() {
  if (notify_selection != 1 || !view) return;
  const std::vector<webui::WModelIndex> selected = view->selectedIndexes();
  // Exactly one selected index is reported; an empty or multiple selection emits nothing.
  if (selected.size() != 1) return;
  if (varn_item* document = RowDocument(selected.front().row())) document_selected_.emit(document);
}

// Restarting the wait on each change delays the filter until typing pauses: edits at 0, 0.4 and
// 0.9 seconds lead to one rebuild at about 1.9.
void qmk_batch_tableview::Handle_SearchBoxEdited() {
  filter_timer->stop();
  filter_timer->start();
}

void qmk_batch_tableview::filter_update_timer() {
  // The timer would otherwise keep firing every second.
  filter_timer->stop();
  if (!filter_edit) return;
  const std::string text = ToLowerAscii(filter_edit->text());
  // Compared after lower-casing, so changing "abc" to "ABC" does not rebuild the rows.
  if (text == filter_text) return;
  filter_text = text;
  PopulateBatch();
}

// InitModel comes first because PopulateBatch keeps an existing model's columns; this way changed
// fields and saved widths are picked up too.
void qmk_batch_tableview::Handle_btRefresh_clicked() {
  InitModel();
  PopulateBatch();
}

void qmk_batch_tableview::ShowColumnsDialog() {
  if (!model || !batch || !batch->GetJob()) return;
  webui::WDialog dialog(qmk_loc_current("Mostrar columnas"));
  dialog.setObjectName("columns_dialog");
  dialog.resize(webui::WLength(640), webui::WLength(480));
  auto* scroll = dialog.contents()->addNew<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(300));
  auto table_owner = std::make_unique<webui::WTable>();
  webui::WTable* table = table_owner.get();
  table->setStyleClass("table form-inline table-bordered");
  table->setWidth(webui::WLength(100, webui::WLength::Unit::Percentage));
  table->setHeaderCount(1);
  table->rowAt(0)->setStyleClass("info");
  table->elementAt(0, 0)->addNew<webui::WText>(qmk_loc_current("Columna"), webui::TextFormat::Plain);
  table->elementAt(0, 1)->addNew<webui::WText>(qmk_loc_current("Visible"), webui::TextFormat::Plain);
  // The table owns the check boxes. These pointers are read after exec returns, while the dialog
  // is still in scope.
  std::vector<std::pair<std::string, webui::WCheckBox*>> checks;
  for (int column = 2; column < model->columnCount(); ++column) {
    const std::string header = webui::asString(model->headerData(column));
    // Row 0 is the heading and the two fixed columns are not offered, so column 2 lands in row 1.
    const int row = column - 1;
    table->elementAt(row, 0)->addNew<webui::WText>(header, webui::TextFormat::Plain);
    auto* check = table->elementAt(row, 1)->addNew<webui::WCheckBox>();
    check->setChecked(hidden_columns.count(header) == 0);
    if (!check->isChecked()) table->rowAt(row)->setStyleClass("warning");
    checks.emplace_back(header, check);
  }
  scroll->setWidget(std::move(table_owner));
  auto* ok = dialog.footer()->addNew<webui::WPushButton>(qmk_loc_current("Aceptar"));
  ok->setObjectName("columns_ok");
  ok->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  // Capturing the local dialog by reference works because exec blocks until the dialog is closed.
  ok->clicked().connect([&dialog] { dialog.accept(); });
  auto* cancel = dialog.footer()->addNew<webui::WPushButton>(qmk_loc_current("Cancelar"));
  cancel->setObjectName("columns_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  cancel->clicked().connect([&dialog] { dialog.reject(); });
  dialog.contents()->enterPressed().connect([&dialog] { dialog.accept(); });
  dialog.contents()->escapePressed().connect([&dialog] { dialog.reject(); });
  // Cancel or Escape leaves before anything is saved.
  if (dialog.exec() != webui::DialogCode::Accepted) return;

  std::vector<std::string> hidden;
  for (const auto& [header, check] : checks)
    if (!check->isChecked()) hidden.push_back(header);
  // Sorting makes the stored text independent of column order: hiding "Fecha" and "Cliente" always
  // gives "Cliente|Fecha".
  std::sort(hidden.begin(), hidden.end());
  std::string joined;
  for (const std::string& header : hidden) joined += (joined.empty() ? "" : "|") + header;
  SaveUserParam(HiddenColumnsKey(batch->GetJob()->GetGuid()), joined);
  // Reads the parameter back, so it has to come after the save.
  UpdateHiddenColumns();
}
