/*
 * Holds a grid in which each row lists its cells by column, while the table owns the cells as
 * child widgets through adopt() and release(). Access by position goes through growTo(), which
 * inserts what is missing, so asking for a cell can enlarge the table. Inserting and removing keep
 * each row as long as columns_, renumber the cells when columns shift, and repaint. render() then
 * writes the rows in order, the leading ones as the head.
 */
#include "WTable.h"

#include "HtmlEscape.h"

namespace webui {

WTable::~WTable() {
  // Cuts the rows off first, so none can reach the table through table_ while it is being
  // destroyed.
  for (auto& row : rows_) row->table_ = nullptr;
}

WTableCell* WTable::makeCell(WTableRow& row, int column) {
  auto cell = std::make_unique<WTableCell>();
  cell->row_ = &row;
  cell->table_ = this;
  cell->column_ = column;
  return static_cast<WTableCell*>(adopt(std::move(cell)));
}

// Columns come first, so new rows are made at full width: elementAt(1, 2) on an empty table adds 3
// columns, then 2 rows of 3 cells. Nothing ever shrinks here.
void WTable::growTo(int rows, int columns) {
  while (columnCount() < columns) insertColumn(columnCount());
  while (rowCount() < rows) insertRow(rowCount());
}

WTableCell* WTable::elementAt(int row, int column) {
  if (row < 0 || column < 0) return nullptr;
  growTo(row + 1, column + 1);
  return rows_[row]->cells_[column];
}

WTableRow* WTable::rowAt(int row) {
  if (row < 0) return nullptr;
  growTo(row + 1, columnCount());
  return rows_[row].get();
}

WTableColumn* WTable::columnAt(int column) {
  if (column < 0) return nullptr;
  growTo(rowCount(), column + 1);
  return columns_[column].get();
}

WTableRow* WTable::insertRow(int row, std::unique_ptr<WTableRow> tableRow) {
  // The row is taken by value, so one passed with a refused position is destroyed. A position
  // equal to rowCount() appends.
  if (row < 0 || row > rowCount()) return nullptr;
  if (!tableRow) tableRow = std::make_unique<WTableRow>();
  WTableRow& added = *tableRow;
  added.table_ = this;
  // Cells the row brought along join the table, the missing ones are made.
  std::vector<WTableCell*> cells;
  // These are the cells removeRow() stored in the row; their column numbers are set by
  // renumberColumns() below.
  for (auto& owned : added.removedCells_) {
    auto* cell = static_cast<WTableCell*>(adopt(std::move(owned)));
    cell->table_ = this;
    cells.push_back(cell);
  }
  added.removedCells_.clear();
  cells.resize(std::min(cells.size(), columns_.size()));
  // A row that brings 2 cells into a table of 4 columns gets new ones for columns 2 and 3.
  while (static_cast<int>(cells.size()) < columnCount())
    cells.push_back(makeCell(added, static_cast<int>(cells.size())));
  added.cells_ = std::move(cells);
  rows_.insert(rows_.begin() + row, std::move(tableRow));
  renumberColumns();
  structureChanged();
  return &added;
}

WTableColumn* WTable::insertColumn(int column) {
  if (column < 0 || column > columnCount()) return nullptr;
  auto added = std::make_unique<WTableColumn>();
  added->table_ = this;
  columns_.insert(columns_.begin() + column, std::move(added));
  for (auto& row : rows_) row->cells_.insert(row->cells_.begin() + column, makeCell(*row, column));
  // Cells right of the new column still hold their old numbers until this runs.
  renumberColumns();
  structureChanged();
  return columns_[column].get();
}

std::unique_ptr<WTableRow> WTable::removeRow(int row) {
  if (row < 0 || row >= rowCount()) return nullptr;
  std::unique_ptr<WTableRow> removed = std::move(rows_[row]);
  rows_.erase(rows_.begin() + row);
  // Ownership of the cells passes from the table to the row, so the returned row keeps its content
  // and can be given to insertRow() again, here or in another table.
  for (WTableCell* cell : removed->cells_) {
    cell->table_ = nullptr;
    removed->removedCells_.push_back(release(cell));
  }
  removed->cells_.clear();
  removed->table_ = nullptr;
  structureChanged();
  return removed;
}

void WTable::removeColumn(int column) {
  if (column < 0 || column >= columnCount()) return;
  for (auto& row : rows_) {
    WTableCell* cell = row->cells_[column];
    // The row's pointer goes before the cell is released, so no row keeps a pointer to a released
    // cell.
    row->cells_.erase(row->cells_.begin() + column);
    release(cell);
  }
  columns_.erase(columns_.begin() + column);
  renumberColumns();
  structureChanged();
}

void WTable::clear() {
  while (rowCount() > 0) removeRow(rowCount() - 1);
  // Columns go last, when no row has cells left for them. The header counts stay as set.
  columns_.clear();
  structureChanged();
}

// Horizontal counts leading rows, Vertical leading columns; a negative count becomes 0.
void WTable::setHeaderCount(int count, Orientation orientation) {
  (orientation == Orientation::Vertical ? headerColumns_ : headerRows_) = count < 0 ? 0 : count;
  structureChanged();
}

int WTable::headerCount(Orientation orientation) const {
  return orientation == Orientation::Vertical ? headerColumns_ : headerRows_;
}

void WTable::renumberColumns() {
  for (auto& row : rows_)
    for (int c = 0; c < static_cast<int>(row->cells_.size()); ++c) row->cells_[c]->column_ = c;
}

void WTable::renderRow(std::string& out, const WTableRow& row) const {
  out += "<tr";
  if (!row.styleClass().empty()) out += " class=\"" + escapeHtml(row.styleClass()) + "\"";
  std::string style;
  if (row.isHidden()) style += "display:none;";
  if (!row.height().isAuto()) style += "height:" + row.height().cssText() + ";";
  if (!style.empty()) out += " style=\"" + style + "\"";
  out += '>';
  for (const WTableCell* cell : row.cells_) cell->render(out);
  out += "</tr>";
}

void WTable::render(std::string& out) const {
  openTag(out, "table");
  bool anyColumnSet = false;
  for (const auto& column : columns_) anyColumnSet |= !column->styleClass().empty() || !column->width().isAuto();
  // One column with a class or width is enough to write an entry for all of them, because HTML
  // assigns these to columns by position.
  if (anyColumnSet) {
    out += "<colgroup>";
    for (const auto& column : columns_) {
      out += "<col";
      if (!column->styleClass().empty()) out += " class=\"" + escapeHtml(column->styleClass()) + "\"";
      if (!column->width().isAuto()) out += " style=\"width:" + column->width().cssText() + ";\"";
      out += '>';
    }
    out += "</colgroup>";
  }
  // The header count may exceed the rows: with a count of 2 and 1 row, that row forms the head and
  // the body is empty.
  const int headers = std::min(headerRows_, rowCount());
  if (headers > 0) {
    out += "<thead>";
    for (int r = 0; r < headers; ++r) renderRow(out, *rows_[r]);
    out += "</thead>";
  }
  out += "<tbody>";
  for (int r = headers; r < rowCount(); ++r) renderRow(out, *rows_[r]);
  out += "</tbody></table>";
}

}  // namespace webui
