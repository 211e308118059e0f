// The rows of the document shown: reading them from the page, the cells the panel selects and
// edits, and the row operations.

#include "XgridTableModule.h"

#include <core/batch/varn_item.h>
#include <core/ocr/varn_HOCR.h>

#include <climits>
#include <cstdlib>

namespace {

int Pixels(float millimetres, double dpi) { return static_cast<int>(millimetres * dpi / 25.4 + 0.5); }

// A decimal text as a number; false for a text that is not one.
bool NumberOf(const std::string& text, int& number) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
  number = static_cast<int>(value);
  return true;
}

}  // namespace

bool XgridTableModule::EnsureRows() {
  if (!document_) {
    rows_.Clear();
    return false;
  }
  if (rows_.path() == DataFile(document_)) return true;
  return LoadData();
}

bool XgridTableModule::LoadData() {
  if (!document_) {
    rows_.Clear();
    return false;
  }
  std::string error;
  if (rows_.Load(DataFile(document_), error)) return true;
  Log(error);
  return false;
}

bool XgridTableModule::SaveData() {
  if (rows_.path().empty()) return true;
  std::string error;
  if (rows_.Save(error)) return true;
  Log(error);
  return false;
}

unsigned int XgridTableModule::SaveRows(bool changed) {
  if (!changed) return 0;
  return SaveData() ? 1 : 0;
}

bool XgridTableModule::CellOf(const std::string& irow, const std::string& itemid, int& row, int& cell) {
  if (!NumberOf(irow, row) || !NumberOf(itemid, cell)) return false;
  --row;
  --cell;
  return true;
}

unsigned int XgridTableModule::OnRead(varn_linkmodule_action&) {
  if (!document_ || !LoadDefinition() || !definition_.HasTable()) return 0;
  rows_stale_ = false;
  XgridReading reading;
  if (!reading.ReadTable(document_, table_, definition_.path()))
    Log("table " + std::to_string(table_) + ": " + document_->get_FieldValue("xgrid_error_" + std::to_string(table_)));
  selected_row_ = selected_cell_ = edited_row_ = edited_cell_ = -1;
  if (!LoadData()) return 0;
  ReadAdvancedOcrColumns();
  return 1;
}

// The balance shows from the stored rows (the last row decides): nothing to compute here.
unsigned int XgridTableModule::OnCheckBalance(varn_linkmodule_action&) { return EnsureRows() ? 1 : 0; }

unsigned int XgridTableModule::OnSetSelection(varn_linkmodule_action& action) {
  int row = -1, cell = -1;
  if (!CellOf(action.argument1, action.argument2, row, cell) || row < 0 || cell < 0) {
    selected_row_ = selected_cell_ = edited_row_ = edited_cell_ = -1;
    return 1;
  }
  if (!EnsureRows() || row >= rows_.RowCount()) return 0;
  selected_row_ = row;
  selected_cell_ = cell;
  action.reply = CellZone(row, cell);
  return 1;
}

// The zone of a cell in the page's pixels: its column across its row, narrowed to the words
// inside when the page has any there. None for a row without a place (added by hand).
std::string XgridTableModule::CellZone(int row, int cell) {
  const XgridRow& target = rows_.rows()[static_cast<size_t>(row)];
  if (target.box.bottom <= target.box.top || !LoadDefinition()) return "";
  const XgridTable table = definition_.Table();
  PageBox zone = target.box;
  const double dpi = PageDpi(target.page);
  if (cell < static_cast<int>(table.columns.size())) {
    zone.left = Pixels(table.columns[static_cast<size_t>(cell)].left, dpi);
    zone.right = Pixels(table.columns[static_cast<size_t>(cell)].right, dpi);
  }
  if (document_ && target.page >= 1 && target.page <= document_->get_item_count()) {
    varn_HOCR words;
    words.load(document_->get_item(target.page - 1)->get_WordsFile(), 1);
    PageBox found{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const varn_hocr_word& word : words.words()) {
      const int x = (word.left + word.right) / 2, y = (word.top + word.bottom) / 2;
      if (x >= zone.left && x <= zone.right && y >= zone.top && y <= zone.bottom)
        found = found.left == INT_MAX ? PageBox{word.left, word.top, word.right, word.bottom}
                                      : found.United({word.left, word.top, word.right, word.bottom});
    }
    if (found.left != INT_MAX) zone = found;
  }
  return "reszone," + std::to_string(target.page) + "," + std::to_string(zone.left) + "," + std::to_string(zone.top) +
         "," + std::to_string(zone.right) + "," + std::to_string(zone.bottom);
}

unsigned int XgridTableModule::OnSetEdited(varn_linkmodule_action& action) {
  int row = -1, cell = -1;
  if (!CellOf(action.argument1, action.argument2, row, cell) || row < 0 || cell < 0) return 0;
  edited_row_ = row;
  edited_cell_ = cell;
  return 1;
}

// The cell is the one just marked edited (its row key and item id), else the grid's row and
// column. The reply "1" says the stored value changed and is written.
unsigned int XgridTableModule::OnSetNewValue(varn_linkmodule_action& action) {
  int row = edited_row_, cell = edited_cell_;
  edited_row_ = edited_cell_ = -1;
  if ((row < 0 || cell < 0) && !(NumberOf(action.argument1, row) && NumberOf(action.argument2, cell))) return 0;
  if (!EnsureRows() || !LoadDefinition()) return 0;
  const bool changed = rows_.SetValue(row, cell, action.argument3, definition_.Table());
  if (changed && !SaveData()) return 0;
  action.reply = changed ? "1" : "0";
  return 1;
}

unsigned int XgridTableModule::OnSaveData(varn_linkmodule_action&) {
  if (!EnsureRows()) return 0;
  return SaveData() ? 1 : 0;
}

unsigned int XgridTableModule::InsertAt(int at) {
  if (!EnsureRows() || !LoadDefinition()) return 0;
  return SaveRows(rows_.InsertRow(at, definition_.Table()));
}

unsigned int XgridTableModule::OnInsertRow(varn_linkmodule_action&) {
  if (!EnsureRows()) return 0;
  return InsertAt(rows_.RowCount());
}

unsigned int XgridTableModule::OnInsertRowBefore(varn_linkmodule_action& action) {
  return InsertAt(static_cast<int>(action.param));
}

unsigned int XgridTableModule::OnInsertRowAfter(varn_linkmodule_action& action) {
  return InsertAt(static_cast<int>(action.param) + 1);
}

unsigned int XgridTableModule::OnRemoveRow(varn_linkmodule_action& action) {
  if (!EnsureRows()) return 0;
  return SaveRows(rows_.RemoveRow(static_cast<int>(action.param)));
}
