// The active table in the grid: its column records (from the job's data template and the
// table definition), the document's rows from the table data file, the column widths and
// the cell chosen after a reload.

#include "qmk_xgrid_panel.h"

#include "qmk_xgrid_rules.h"
#include "varn_xgrid_Edit_Delegate.h"
#include "varn_xgrid_Model.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmv_user.h>
#include <core/xls/Cxaccfield.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WTableView.h>

#include <map>

namespace {

// Rebuilds the grid each time a table is activated: SetActiveGrid makes an empty model, builds or
// reuses the column records, lays them out, appends the rows, and only then hands the model to the
// view and picks a cell. Record k sits in model column k + 1 throughout, because column 0 holds
// the row number. The records stay in the table slot across reloads, while the model and the edit
// delegates are replaced. The pending move and the last edited row survive a reload because they
// live on the qmk_app instance.
constexpr int kRowKeyRole = webui::ItemDataRole::User + 1;
constexpr int kItemIdRole = webui::ItemDataRole::User + 2;
constexpr const char* kRowIcon = "qmv/icons_o/16x16/graph_node.png";
constexpr const char* kBalancedIcon = "qmv/icons_o/16x16/check_green.png";
constexpr const char* kUnbalancedIcon = "qmv/icons_o/16x16/error_red.png";
constexpr std::size_t kMaxDataFileBytes = 64 * 1024 * 1024;

// A data-template field bound to table `number` ("xgrid1" … "xgrid4") that is no form item
// and no group of the template.
bool IsTemplateColumn(const varn_user_field_info& field, int number) {
  return !field.is_form_item() && !field.IsTemplateGroup() &&
         field.GetTemplateInput() == "xgrid" + std::to_string(number);
}

// Turns a template field into the same record type the definition file yields, so later steps need
// not know the source. A default value gets a "%" prefix, so "5" is stored as "%5". Visibility and
// decimals keep the record's own defaults unless the field says otherwise.
std::unique_ptr<Cxaccfield> TemplateColumn(const varn_user_field_info& field) {
  auto column = std::make_unique<Cxaccfield>();
  column->name = field.GetDisplayName();
  column->description = field.description;
  column->marker = 1;
  const std::string default_value = field.GetDefaultValue();
  if (!default_value.empty()) column->default_value = "%" + default_value;
  if (field.GetTemplateVisibility() == "false") column->visible = "0";
  column->readonly = "0";
  const qmk_xgrid_rules::ColumnType type = qmk_xgrid_rules::ColumnTypeOfXsd(field.GetXsdBaseType());
  column->type = type.type;
  if (!type.decimals.empty()) column->decimals = type.decimals;
  return column;
}

// Decides both which columns get an edit delegate and which cells get the Editable flag, so the
// two stay in step.
bool IsEditableColumn(const Cxaccfield& column) { return !column.IsFieldAuto() && !column.IsReadOnly(); }

// Sets only the Selectable flag, so choosing column 0 of a row never opens an editor.
std::unique_ptr<webui::WStandardItem> RowHeader(int index) {
  const std::string number = qmk_xgrid_rules::RowNumber(index);
  auto item = std::make_unique<webui::WStandardItem>(number);
  item->setIcon(kRowIcon);
  item->setFlags(webui::ItemFlag::Selectable);
  item->setData(number, webui::ItemDataRole::User);
  return item;
}

}  // namespace

void qmk_xgrid_panel::SetActiveGrid(qmk_xgrid_table& slot) {
  qmk_app* app = qmk_app::instance();
  // Cleared before the editor is closed, so text picked on the canvas no longer goes to an editor
  // that is about to vanish.
  if (app) app->xgrid_editor = nullptr;
  if (table_view) {
    table_view->closeEditor(false);
    // The column count is still that of the outgoing model, so this has to run before the model is
    // replaced.
    for (int column = 0; column < model->columnCount(); ++column) table_view->setItemDelegateForColumn(column, nullptr);
  }
  // A delegate whose signal called this keeps living until a later reload.
  std::erase_if(retired_delegates_, [](const auto& delegate) { return !delegate->busy(); });
  // The outgoing delegates are added after the purge, so even an idle one survives until the next
  // activation.
  retired_delegates_.insert(retired_delegates_.end(), delegates.begin(), delegates.end());
  delegates.clear();
  // ReadRows appends and SetUpColumns inserts, so both rely on starting from an empty model.
  model = std::make_shared<varn_xgrid_Model>();
  active_module = slot.module.get();
  for (qmk_xgrid_table& other : tables)
    if (other.tab) other.tab->removeStyleClass("btn-success");
  if (slot.tab) slot.tab->addStyleClass("btn-success");
  if (canvas) canvas->SetActivateLinkedModule(slot.instance_guid);
  BuildColumns(slot);
  SetUpColumns(slot);
  if (document) ReadRows(slot, DataFileOf(slot));
  if (!table_view) return;
  table_view->setAlternatingRowColors(true);
  table_view->setRowHeight(26);
  table_view->setModel(model);
  UpdateEditState();
  // Comes last because it may open an editor, which needs the view to show the new model and its
  // enabled state to be current.
  SelectAfterReload();
}

void qmk_xgrid_panel::BuildColumns(qmk_xgrid_table& slot) {
  if (slot.columns_built) return;
  // Set before the columns are built, so a table that ends up with no columns is not built again
  // either.
  slot.columns_built = true;
  // Template columns come first, which fixes the record numbers sent to the module and gives a
  // template column precedence over a definition column of the same name when rows are read.
  AddTemplateColumns(slot);
  AddDefinitionColumns(slot);
}

void qmk_xgrid_panel::AddTemplateColumns(qmk_xgrid_table& slot) {
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  if (!job) return;
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    const varn_user_field_info* field = job->GetUserField(i);
    if (field && IsTemplateColumn(*field, slot.number)) slot.columns.push_back(TemplateColumn(*field));
  }
}

void qmk_xgrid_panel::AddDefinitionColumns(qmk_xgrid_table& slot) {
  if (!slot.definition.GetDoc()) return;
  for (const pugi::xpath_node& node : slot.definition.SelectNodes("//xaccgrid/xaccfields/xaccfield")) {
    auto column = std::make_unique<Cxaccfield>();
    column->fromXmlNode(slot.definition, node.node());
    slot.columns.push_back(std::move(column));
  }
}

void qmk_xgrid_panel::SetUpColumns(qmk_xgrid_table& slot) {
  const int count = static_cast<int>(slot.columns.size());
  // One column more than there are records: 3 records give 4 model columns, and record 2 lands in
  // column 3. CommitEdit subtracts the 1 again.
  model->insertColumns(0, count + 1);
  model->setHeaderData(0, webui::Orientation::Horizontal, std::string("Id"));
  for (int k = 0; k < count; ++k) {
    const Cxaccfield& column = *slot.columns[k];
    model->setHeaderData(k + 1, webui::Orientation::Horizontal, column.name);
    // A read-only or automatic column keeps its header but gets no delegate.
    if (!IsEditableColumn(column) || !table_view) continue;
    auto delegate = std::make_shared<varn_xgrid_Edit_Delegate>();
    delegate->setTextFormat("%s");
    ConnectDelegate(*delegate);
    table_view->setItemDelegateForColumn(k + 1, delegate);
    delegates.push_back(std::move(delegate));
  }
  ApplyColumnWidths(slot);
}

void qmk_xgrid_panel::ApplyColumnWidths(qmk_xgrid_table& slot) {
  qmk_app* app = qmk_app::instance();
  if (!table_view) return;
  table_view->setColumnWidth(0, webui::WLength(60));
  for (int column = 1; column < model->columnCount(); ++column) {
    // Must be the same key that Handle_ColumnResized saves under; it varies with table number, job
    // and model column. Without a user or a stored width, 200 applies.
    const std::string key = qmk_xgrid_rules::WidthKey(slot.number, JobText(), column);
    const std::string stored = app && app->has_user() ? app->user().get_param_value(key, "200") : "200";
    table_view->setColumnWidth(column, webui::WLength(qmk_xgrid_rules::WidthPixels(stored)));
  }
}

void qmk_xgrid_panel::ReadRows(qmk_xgrid_table& slot, const std::string& path) {
  Cqel_xmlutils data;
  // A missing or unreadable data file leaves the table with its columns and no rows.
  if (path.empty() || !data.LoadFile(path, kMaxDataFileBytes)) return;
  qmk_app* app = qmk_app::instance();
  const std::string date_pattern = app ? app->getDateFormat() : std::string();
  std::map<std::string, int> column_of;  // the first record of each name
  // Walks backwards so that the earliest record overwrites later ones: for names A, B, A the map
  // first gets A = 2, then B = 1, then A = 0.
  for (int k = static_cast<int>(slot.columns.size()) - 1; k >= 0; --k) column_of[slot.columns[k]->name] = k;
  std::map<int, bool> balanced;  // by model column: the last row decides
  const pugi::xpath_node_set rows = data.SelectNodes("//xaccdata/rows/row");
  const int last = static_cast<int>(rows.size()) - 1;
  int index = 0;
  for (const pugi::xpath_node& row : rows) {
    webui::WStandardItem::Items items(model->columnCount());
    items[0] = RowHeader(index);
    for (pugi::xml_node col : row.node().children("col")) {
      const auto found = column_of.find(col.attribute("colname").as_string());
      // Values whose column name matches no record are dropped.
      if (found == column_of.end()) continue;
      const int k = found->second;
      const std::string type = col.attribute("type").as_string();
      const std::string value = col.attribute("value").as_string();
      // Rows before the last store true, and the last row overwrites that with its own check. With
      // 3 rows, rows 0 and 1 store true and row 2 decides; if row 2 has no balance value for the
      // column, true remains.
      if (type == "balance") balanced[k + 1] = index != last || qmk_xgrid_rules::IsBalanced(value);
      // The type comes from the data file's cell, not from the column record.
      auto cell = std::make_unique<webui::WStandardItem>(qmk_xgrid_rules::ShownValue(type, value, date_pattern));
      cell->setData(std::string(col.attribute("irow").as_string()), kRowKeyRole);
      cell->setData(std::string(col.attribute("itemid").as_string()), kItemIdRole);
      if (IsEditableColumn(*slot.columns[k])) cell->setFlags(webui::ItemFlag::Selectable | webui::ItemFlag::Editable);
      items[k + 1] = std::move(cell);
    }
    // Columns the row has no value for get a blank item, without row key, item id or the Editable
    // flag set above.
    for (auto& item : items)
      if (!item) item = std::make_unique<webui::WStandardItem>();
    model->appendRow(std::move(items));
    ++index;
  }
  // The verdict is painted on every row of the column, which is why it waits until all rows are in
  // the model.
  for (const auto& [column, state] : balanced)
    for (int r = 0; r < model->rowCount(); ++r)
      if (webui::WStandardItem* item = model->item(r, column)) item->setIcon(state ? kBalancedIcon : kUnbalancedIcon);
}

// A pending keyboard move wins over everything else; otherwise the last row action decides, and
// failing that the last edited row. The buttons that insert above or below a row rely on that last
// case: with row 4 selected they set the edited row to 4 or 5, where the new row appears.
void qmk_xgrid_panel::SelectAfterReload() {
  qmk_app* app = qmk_app::instance();
  if (!app || model->rowCount() == 0) return;
  if (app->xgrid_move_pending) {
    // Cleared before the move, so the next reload does not repeat it.
    app->xgrid_move_pending = 0;
    const auto target = qmk_xgrid_rules::ClampCell(app->xgrid_next_row, app->xgrid_next_column, model->rowCount(),
                                                   model->columnCount());
    if (target) GoToCell(target->row, target->column);
    return;
  }
  int row = -1;
  if (last_action == "delete_selected_records")
    row = 0;
  else if (last_action == "add_row")
    row = model->rowCount() - 1;
  else if (app->xgrid_edit_row >= 0)
    row = app->xgrid_edit_row;
  // Unlike a pending move, a row beyond the end is ignored rather than clamped.
  if (row >= 0 && row < model->rowCount()) GoToCell(row, 0);
}

void qmk_xgrid_panel::GoToCell(int row, int column) {
  const webui::WModelIndex index = model->index(row, column);
  if (!index.isValid() || !table_view) return;
  table_view->clearSelection();
  table_view->select(index);
  table_view->scrollTo(index);
  // A disabled grid still selects and scrolls to the cell but opens no editor.
  if (index.flags().test(webui::ItemFlag::Editable) && table_view->isEnabled()) table_view->edit(index);
}
