// The table's definition: drawing it, creating and moving it, its edges and its columns.

#include "XgridTableModule.h"

#include <core/batch/varn_item.h>
#include <core/ocr/PageLines.h>
#include <core/ocr/varn_HOCR.h>

#include <cstdlib>

namespace {

// Turns the canvas's edits of a table into changes of its stored definition, and that definition
// into the drawing record the canvas shows. The editing handlers load the definition afresh,
// change it in millimetres and hand the outcome to SaveDefinition; pixels appear only when
// drawing. Both loading and saving rebuild column_records_, so that record c belongs to column c.
// The canvas holds those records by address, which is why deleting or splitting a column must also
// shift the records before the save.
int Pixels(float millimetres, double dpi) { return static_cast<int>(millimetres * dpi / 25.4 + 0.5); }

using EdgeMove = bool (XgridDefinitionEditor::*)(float);

// The edge an edge-move action sets, and whether it takes the point's x (else its y).
struct Edge {
  EdgeMove move;
  bool horizontal;
};

// The pointer goes into a static map, so it stays valid after the call; a code that is no edge
// move gives null, which OnEdgeMove answers with 0.
const Edge* EdgeOf(const std::string& code) {
  static const std::map<std::string, Edge> edges = {{"xgrid_headmove", {&XgridDefinitionEditor::MoveHeader, false}},
                                                    {"xgrid_footmove", {&XgridDefinitionEditor::MoveFoot, false}},
                                                    {"xgrid_topmove", {&XgridDefinitionEditor::MoveTop, false}},
                                                    {"xgrid_leftmove", {&XgridDefinitionEditor::MoveLeft, true}},
                                                    {"xgrid_rightmove", {&XgridDefinitionEditor::MoveRight, true}}};
  const auto found = edges.find(code);
  return found == edges.end() ? nullptr : &found->second;
}

}  // namespace

bool XgridTableModule::LoadDefinition() {
  std::string error;
  const std::string folder = JobFolder();
  if (folder.empty()) return false;
  if (!definition_.Load(XgridDefinition::PathForTypeIn(folder, TypeId(), table_), error)) {
    Log(error);
    return false;
  }
  // The handlers index column_records_ by the definition's columns, so the two must have the same
  // length before any column is looked up.
  BuildColumnRecords();
  return true;
}

// `changed` is the edit's own result, so an edit that changed nothing and a file that could not be
// written both answer 0.
unsigned int XgridTableModule::SaveDefinition(bool changed) {
  if (!changed) return 0;
  std::string error;
  if (!definition_.Save(error)) {
    Log(error);
    return 0;
  }
  BuildColumnRecords();
  return 1;
}

// The records stay at their places (the canvas and its menus hold them while they edit), so a
// record keeps its settings while its column exists. A record takes the column's stored
// settings when it is new, when its column was renamed and when the definition is another
// file (another document type's); otherwise it keeps the ones the menus and dialogs set in it.
void XgridTableModule::BuildColumnRecords() {
  const XgridTable table = definition_.Table();
  // Compared before the next line overwrites the path; the other way round, a switch to another
  // type's file would never be noticed.
  const bool other_file = records_path_ != definition_.path();
  records_path_ = definition_.path();
  // Shrinking drops records from the end and growing adds null ones. The vector may reallocate,
  // but it holds pointers, so the surviving records keep their addresses.
  column_records_.resize(table.columns.size());
  table_fields_ = definition_.ColumnFields();
  // The fields listed before were freed when table_fields_ was replaced, so the raw pointers must
  // be gathered again.
  table_field_list_.clear();
  for (const auto& field : table_fields_) table_field_list_.push_back(field.get());
  for (size_t c = 0; c < table.columns.size(); ++c) {
    std::unique_ptr<varn_linkmodule_column>& record = column_records_[c];
    // The null test has to come first, as the last test dereferences the record. A record still
    // named "Qty" over a column now named "Net" counts as fresh and is loaded again.
    const bool fresh = !record || other_file || record->settings.name != table.columns[c].name;
    if (!record) record = std::make_unique<varn_linkmodule_column>();
    record->field_name = table.columns[c].name;
    record->table_fields = &table_field_list_;
    if (fresh) LoadColumnSettings(static_cast<int>(c), *record);
  }
}

// The address is only compared, not followed, so a handle to a record that is gone gives -1.
int XgridTableModule::ColumnOfRecord(std::intptr_t record) const {
  for (size_t c = 0; c < column_records_.size(); ++c)
    if (reinterpret_cast<std::intptr_t>(column_records_[c].get()) == record) return static_cast<int>(c);
  return -1;
}

std::string XgridTableModule::ColumnId(int column) { return "C" + std::to_string(column + 1); }

// The bounds are those of the records, so the definition must be loaded first. "C3" gives 2; "C"
// is too short, and "Cx" reads as 0, becomes -1 and is refused.
int XgridTableModule::ColumnOfId(const std::string& id) const {
  if (id.size() < 2 || id[0] != 'C') return -1;
  const int column = std::atoi(id.c_str() + 1) - 1;
  return column >= 0 && column < static_cast<int>(column_records_.size()) ? column : -1;
}

unsigned int XgridTableModule::OnWebDraw(varn_linkmodule_action& action) {
  action.reply = alias_;
  const int page = std::atoi(action.argument1.c_str()), count = std::atoi(action.argument2.c_str());
  // A missing or zero count keeps the page count known so far.
  if (page > 0) SetPageInfo(page, count > 0 ? count : page_count_);
  // With no definition or no table the action still counts as handled: the reply holds the alias
  // and no draw item is added.
  if (!LoadDefinition() || !definition_.HasTable()) return 1;
  const XgridTable table = definition_.Table();
  // The rule is asked with the page counted from 0, while page_ counts from 1.
  if (!XgridDefinition::PageRuleShows(table.page_rule, page_ - 1, page_count_)) return 1;
  const double dpi = bridge_dpi_ > 0 ? bridge_dpi_ : PageDpi(page_);
  varn_linkmodule_draw_item item;
  item.id = table_id_;
  item.title = alias_;
  item.x = Pixels(table.left, dpi);
  item.y = Pixels(table.top, dpi);
  // The width is the difference of two rounded edges, so the right edge lands where it would by
  // itself. At 200 dpi, 20 mm to 40 mm gives 157 and 315, hence 158; rounding the 20 mm width
  // alone would give 157 and end a pixel short.
  item.width = Pixels(table.right, dpi) - item.x;
  item.height = Pixels(table.bottom, dpi) - item.y;
  item.header_height = Pixels(table.header, dpi);
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const varn_linkmodule_column& record = *column_records_[c];
    item.columns.push_back({ColumnId(static_cast<int>(c)), Pixels(table.columns[c].right, dpi) - item.x,
                            table.columns[c].name, record.split_by_values, record.split_position});
  }
  bool read = false;
  // RowBoxes runs once, before the loop body, so `read` is already set when the first row uses it.
  for (const PageBox& box : RowBoxes(table, dpi, read)) item.rows.push_back({box.top, box.bottom, read ? 1 : 0});
  action.draw_items.push_back(std::move(item));
  return 1;
}

std::vector<PageBox> XgridTableModule::RowBoxes(const XgridTable& table, double dpi, bool& read) {
  std::vector<PageBox> boxes;
  EnsureRows();
  // Rows of other pages and rows without height are passed over, so a page with none of its own
  // falls through to the preview below.
  for (const XgridRow& row : rows_.rows())
    if (row.page == page_ && row.box.bottom > row.box.top) boxes.push_back(row.box);
  read = !boxes.empty();
  if (read || !document_ || page_ > document_->get_item_count()) return boxes;
  // Nothing read yet on this page: the lines the reading would take.
  const varn_item& page = *document_->get_item(page_ - 1);
  varn_HOCR words;
  words.load(page.get_WordsFile(), 1);
  std::vector<std::string> errors;
  // The preview does not go into rows_, and its errors are dropped, so drawing a page leaves the
  // document's rows as they were.
  for (const XgridRow& row : XgridReading::ReadPage(table, PageLines(words.words()), static_cast<int>(dpi), page_,
                                                    errors, {}, XgridReading::BoundsOn(table, page)))
    boxes.push_back(row.box);
  return boxes;
}

// A drag too small for a table is refused before the definition is loaded or touched.
unsigned int XgridTableModule::OnCreate(varn_linkmodule_action& action) {
  if (action.width_mm < 2 * XgridDefinitionEditor::kMinimum || action.height_mm < 3 * XgridDefinitionEditor::kMinimum)
    return 0;
  if (!LoadDefinition()) return 0;
  definition_.Create(action.x_mm, action.y_mm, action.width_mm, action.height_mm);
  if (!SaveDefinition(true)) return 0;
  action.reply = table_id_;
  return 1;
}

unsigned int XgridTableModule::OnMove(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  return SaveDefinition(definition_.Move(action.x_mm, action.y_mm));
}

unsigned int XgridTableModule::OnEdgeMove(varn_linkmodule_action& action) {
  const Edge* edge = EdgeOf(action.code);
  if (!edge || IsOtherTable(action) || !LoadDefinition()) return 0;
  // The member pointer picks the editor's method; its result tells SaveDefinition whether there is
  // anything to write.
  return SaveDefinition((definition_.*(edge->move))(edge->horizontal ? action.x_mm : action.y_mm));
}

unsigned int XgridTableModule::OnColumnMove(varn_linkmodule_action& action) {
  if (IsOtherTable(action)) return 0;
  const int column = ColumnOfRecord(action.param);
  if (column < 0 || !LoadDefinition()) return 0;
  return SaveDefinition(definition_.MoveColumnEdge(column, action.x_mm));
}

unsigned int XgridTableModule::OnGetColumn(varn_linkmodule_action& action) {
  // Cleared first, so a refused action cannot leave an old handle behind. The handle given below
  // is the module's own record and ends with its column.
  action.param = 0;
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  const int column = ColumnOfId(action.argument1);
  if (column < 0) return 0;
  action.param = reinterpret_cast<std::intptr_t>(column_records_[static_cast<size_t>(column)].get());
  return 1;
}

unsigned int XgridTableModule::OnGetColumnByIndex(varn_linkmodule_action& action) {
  action.param = 0;
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  const char* text = action.argument1.c_str();
  char* end = nullptr;
  // strtol's end pointer tells "0", the first column, from text that is no number; atoi would give
  // 0 for both. Columns count from 0 here, but from 1 in the "C1" ids.
  const long column = std::strtol(text, &end, 10);
  if (end == text || column < 0 || column >= static_cast<long>(column_records_.size())) return 0;
  action.param = reinterpret_cast<std::intptr_t>(column_records_[static_cast<size_t>(column)].get());
  return 1;
}

unsigned int XgridTableModule::OnDeleteColumn(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  const int column = ColumnOfId(action.argument1);
  if (column < 0 || !definition_.DeleteColumn(column)) return 0;
  // Without this the rebuild would drop the last record instead. Deleting the second of four
  // columns moves records 3 and 4 down with their columns, so the handles the canvas holds still
  // mean the same columns.
  column_records_.erase(column_records_.begin() + column);
  return SaveDefinition(true);
}

unsigned int XgridTableModule::OnSplitColumn(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition()) return 0;
  const int column = ColumnOfId(action.argument1);
  if (column < 0 || !definition_.SplitColumn(column, action.x_mm)) return 0;
  // The new record goes right after the split column, so the records further right move along with
  // their columns; the rebuild in SaveDefinition completes it.
  column_records_.insert(column_records_.begin() + column + 1, std::make_unique<varn_linkmodule_column>());
  return SaveDefinition(true);
}

// What the menus and dialogs changed in the column records goes into the definition; when a
// setting the rows are cut by changed, the open document's rows are read again by them.
unsigned int XgridTableModule::OnRowsRegen(varn_linkmodule_action& action) {
  if (IsOtherTable(action) || !LoadDefinition() || !definition_.HasTable()) return 0;
  const unsigned int stored = StoreColumnSettings();
  // Reading replaces rows edited by hand, so it runs only after a successful save and when a
  // setting that cuts rows changed. The answer tells of the save, not of the reading.
  if (stored && rows_stale_ && document_) OnRead(action);
  return stored;
}

unsigned int XgridTableModule::OnDeleteGrids(varn_linkmodule_action&) {
  if (!LoadDefinition()) return 0;
  // No table is already the state asked for, so this counts as done.
  if (!definition_.HasTable()) return 1;
  std::string error;
  if (definition_.Remove(error)) return 1;
  Log(error);
  return 0;
}
