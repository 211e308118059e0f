/*
 * Reads a workbook into a grid with one model row per sheet row. LoadWorkbook clears the model,
 * reopens the file and hands the active sheet to FillRows, which appends rows until the row limit,
 * kMaxRows or a long run of empty rows ends it; FillCells and CellItem turn the cells into text
 * and icons. OpenWorkbook can also be called alone: it replaces book_ but leaves the shown rows as
 * they are, and a pointer taken earlier from workbook() is then no longer valid.
 */
#include "qmk_xls_tableview.h"

#include "qmk_xls_cell_text.h"

#include <core/xls/Cvarn_xls_map_res_buffer.h>
#include <core/xls/Cvarn_xls_mapping_cfg.h>
#include <core/xls/XlsWorkbook.h>

#include <cstdio>

namespace {

constexpr int kEmptyRowsToStop = 51;  // the 51st empty row in a row ends the sheet
// Removing 45 of the 51 empty rows leaves 6 below the last filled one. The number must not exceed
// kEmptyRowsToStop, or filled rows would be removed as well.
constexpr int kEmptyRowsDropped = 45;

// Turns the zero-based row into the number a spreadsheet shows: 5 becomes "00006". Five digits are
// a minimum, so row 100000 gives "100001", which still fits the buffer.
std::string RowNumber(int sheet_row) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", sheet_row + 1);
  return text;
}

std::unique_ptr<webui::WStandardItem> Shown(const std::string& text, const char* icon) {
  auto item = std::make_unique<webui::WStandardItem>(text);
  item->setIcon(icon);
  return item;
}

}  // namespace

qmk_xls_tableview::qmk_xls_tableview() { setObjectName("xls_sheet"); }

qmk_xls_tableview::~qmk_xls_tableview() = default;

std::string qmk_xls_tableview::ColumnName(int column) {
  // Gives letters for columns 0 to 701. Column 27 has 27 % 26 = 1, "B", preceded by 27 / 26 - 1 =
  // 0, "A", so its name is "AB".
  const std::string letter(1, static_cast<char>('A' + column % 26));
  return column < 26 ? letter : std::string(1, static_cast<char>('A' + column / 26 - 1)) + letter;
}

void qmk_xls_tableview::OpenWorkbook(const std::string& path) {
  path_ = path;
  book_.reset();
  last_error_.clear();
  if (path.empty()) return;
  book_ = XlsWorkbook::Open(path);
  if (!book_->loaded()) last_error_ = book_->errorMessage();
}

void qmk_xls_tableview::ResetModel() {
  if (!model_) model_ = std::make_shared<varn_xls_Model>();
  setAlternatingRowColors(true);
  setSortingEnabled(false);
  setSelectionMode(webui::SelectionMode::Extended);
  setDragEnabled(false);
  model_->clear();
  model_->insertColumns(0, kSheetColumns + 1);
  model_->setHeaderData(0, webui::Orientation::Horizontal, std::string("ROWID"), webui::ItemDataRole::Display);
  for (int c = 0; c < kSheetColumns; ++c)
    model_->setHeaderData(c + 1, webui::Orientation::Horizontal, ColumnName(c), webui::ItemDataRole::Display);
}

void qmk_xls_tableview::LoadWorkbook(const std::string& path, const Cvarn_xls_map_res_buffer& buffer, int row_limit) {
  ResetModel();
  OpenWorkbook(path);
  if (book_ && book_->loaded()) {
    if (const XlsSheet* sheet = book_->getSheet(book_->activeSheet())) FillRows(*sheet, buffer.header_row, row_limit);
    // Set only for a workbook that loaded. After a failure, a model already in use stays attached,
    // emptied by ResetModel down to its column headers.
    setModel(model_);
    setEditTriggers(webui::EditTrigger::SingleClicked);
  }
  setColumnWidth(0, webui::WLength(80));
}

void qmk_xls_tableview::FillRows(const XlsSheet& sheet, int header_row, int row_limit) {
  int empty_rows = 0;
  for (int r = 0; r < kMaxRows; ++r) {
    // The limit counts sheet rows from the first, not from the header: with header row 5 and limit
    // 20, rows 5 to 19 are shown. A value below 1 sets no limit.
    if (row_limit >= 1 && r >= row_limit) break;
    // With a negative header row the sheet is shown from its first row.
    if (header_row >= 0 && r < header_row) continue;
    const int model_row = model_->rowCount();
    model_->insertRows(model_row, 1);
    auto number = std::make_unique<webui::WStandardItem>(RowNumber(r));
    if (r == header_row) number->setIcon(kXlsHeaderRowIcon);
    model_->setItem(model_row, 0, std::move(number));
    // Rows past the end of the sheet count as empty too, so the run of empty rows also ends the
    // loop there. If row 66 is the last filled one, rows 67 to 117 are added, 45 are removed again
    // and 67 to 72 stay.
    if (FillCells(sheet, r, model_row)) {
      empty_rows = 0;
    } else if (++empty_rows >= kEmptyRowsToStop) {
      model_->removeRows(model_->rowCount() - kEmptyRowsDropped, kEmptyRowsDropped);
      break;
    }
  }
}

bool qmk_xls_tableview::FillCells(const XlsSheet& sheet, int sheet_row, int model_row) {
  bool shown = false;
  // A row beyond rowCount gets zero columns, so columnCount is not asked about a row the sheet
  // lacks.
  const int columns = std::min(kSheetColumns, sheet_row < sheet.rowCount() ? sheet.columnCount(sheet_row) : 0);
  for (int c = 0; c < columns; ++c) {
    auto item = CellItem(sheet, sheet_row, c);
    if (!item) continue;
    model_->setItem(model_row, c + 1, std::move(item));
    shown = true;
  }
  return shown;
}

// A number shows by its format: a date, four decimals (with the custom format's text), or
// for the general format its value as the sheet writes it ("12.5"); anything else its text.
std::unique_ptr<webui::WStandardItem> qmk_xls_tableview::CellItem(const XlsSheet& sheet, int row, int column) const {
  if (sheet.cellType(row, column) == XlsCellType::Number) {
    const double value = sheet.readNum(row, column);
    const int format = sheet.numFormat(row, column);
    const std::string* custom = book_->customNumFormat(format);
    if (format == 0) return Shown(XlsSheet::NumberText(value), kXlsNumberIcon);
    if (format == 1) return Shown(qmk_xls_number_text("%.0f", value), kXlsNumberIcon);
    if (Cvarn_xls_mapping_cfg::is_excel_date(format, custom ? *custom : "")) {
      const std::string date = qmk_xls_date_text(book_->dateUnpack(value));
      // A date that gives no text falls through and is shown as a number.
      if (!date.empty()) return Shown(date, kXlsDateIcon);
    }
    const std::string number = qmk_xls_number_text("%.04f", value);
    return Shown(custom ? number + " (" + *custom + ")" : number, kXlsNumberIcon);
  }
  const std::string* text = sheet.readStr(row, column);
  // An empty text gives no item, so a row holding only such cells counts towards the empty run in
  // FillRows.
  if (!text || text->empty()) return nullptr;
  return Shown(*text, kXlsTextIcon);
}
