/*
 * Keeps each row as a vector of cells and finds a cell by binary search on its column. Adding only
 * appends, so Finish must run after the last addition and before the first lookup: Find and
 * columnCount rely on rows sorted by column. Cells hold no strings, only an index into one text
 * table, which shared strings and texts added cell by cell both use.
 */
#include "XlsSheet.h"

#include <algorithm>
#include <charconv>

namespace {

const std::string kNoText;

}  // namespace

int XlsSheet::columnCount(int row) const {
  if (row < 0 || row >= rowCount() || rows_[row].empty()) return 0;
  return rows_[row].back().column + 1;
}

const XlsSheet::Cell* XlsSheet::Find(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return nullptr;
  const std::vector<Cell>& cells = rows_[row];
  auto at = std::lower_bound(cells.begin(), cells.end(), column,
                             [](const Cell& cell, int wanted) { return cell.column < wanted; });
  return at != cells.end() && at->column == column ? &*at : nullptr;
}

XlsCellType XlsSheet::cellType(int row, int column) const {
  const Cell* cell = Find(row, column);
  return cell ? cell->type : XlsCellType::Empty;
}

int XlsSheet::numFormat(int row, int column) const {
  const Cell* cell = Find(row, column);
  return cell ? cell->format : 0;
}

const std::string* XlsSheet::readStr(int row, int column) const {
  const Cell* cell = Find(row, column);
  if (!cell) return nullptr;
  switch (cell->type) {
    case XlsCellType::String:
    case XlsCellType::Boolean:
    case XlsCellType::Error:
      // The index is not checked here, so a caller of AddTextIndex must pass one that lies within
      // the table. The pointer may dangle once the table grows.
      return &texts_[cell->text];
    default:
      return nullptr;
  }
}

double XlsSheet::readNum(int row, int column) const {
  const Cell* cell = Find(row, column);
  return cell && (cell->type == XlsCellType::Number || cell->type == XlsCellType::Boolean) ? cell->number : 0;
}

std::string XlsSheet::text(int row, int column) const {
  if (const std::string* text = readStr(row, column)) return *text;
  return cellType(row, column) == XlsCellType::Number ? NumberText(readNum(row, column)) : kNoText;
}

std::string XlsSheet::NumberText(double value) {
  char buffer[32];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". Sign, digits, point
  // and exponent together stay well under 32 characters, so the result code needs no test.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  // to_chars writes "1e+20"; spreadsheets write the exponent in capitals.
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

void XlsSheet::Add(int row, const Cell& cell) {
  // Skipped rows are created empty: adding to row 5 of an empty sheet makes rowCount() 6.
  if (row >= rowCount()) rows_.resize(static_cast<std::size_t>(row) + 1);
  rows_[row].push_back(cell);
}

void XlsSheet::AddNumber(int row, int column, double value, int format) {
  // The cast does not check the column; one below kMaxColumns fits in 16 bits.
  Add(row, {static_cast<std::uint16_t>(column), XlsCellType::Number, format, value, 0});
}

void XlsSheet::AddText(int row, int column, XlsCellType type, std::string text, int format) {
  texts_.push_back(std::move(text));
  // The number lets readNum give 1 or 0 for a boolean; only the exact text "TRUE" counts as 1.
  double number = type == XlsCellType::Boolean && texts_.back() == "TRUE" ? 1 : 0;
  Add(row, {static_cast<std::uint16_t>(column), type, format, number, static_cast<std::uint32_t>(texts_.size() - 1)});
}

void XlsSheet::AddTextIndex(int row, int column, std::uint32_t text, int format) {
  Add(row, {static_cast<std::uint16_t>(column), XlsCellType::String, format, 0, text});
}

void XlsSheet::AddBlank(int row, int column, int format) {
  Add(row, {static_cast<std::uint16_t>(column), XlsCellType::Blank, format, 0, 0});
}

// Readers add cells in order almost always; a stable sort keeps the order of two cells at one
// place, and of those the last one stays.
void XlsSheet::Finish() {
  auto by_column = [](const Cell& a, const Cell& b) { return a.column < b.column; };
  auto same_column = [](const Cell& a, const Cell& b) { return a.column == b.column; };
  for (std::vector<Cell>& cells : rows_) {
    if (!std::is_sorted(cells.begin(), cells.end(), by_column)) std::stable_sort(cells.begin(), cells.end(), by_column);
    if (std::adjacent_find(cells.begin(), cells.end(), same_column) == cells.end()) continue;
    std::vector<Cell> kept;
    // A cell is kept only if the next one has another column: of columns 2, 2, 5 the second 2 and
    // the 5 stay.
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (i + 1 == cells.size() || cells[i + 1].column != cells[i].column) kept.push_back(cells[i]);
    cells.swap(kept);
  }
}
