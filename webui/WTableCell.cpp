/*
 * Lets a cell find its place through its row and table, and picks its tag and span attributes from
 * that place and its own spans.
 */
#include "WTableCell.h"

#include "WTable.h"

namespace webui {

WTableRow* WTableCell::tableRow() const { return row_; }

WTableColumn* WTableCell::tableColumn() const { return table_ ? table_->columnAt(column_) : nullptr; }

// A cell without a row reports -1.
int WTableCell::row() const { return row_ ? row_->rowNum() : -1; }

void WTableCell::setRowSpan(int rowSpan) {
  rowSpan_ = rowSpan < 1 ? 1 : rowSpan;
  repaint();
}

void WTableCell::setColumnSpan(int columnSpan) {
  columnSpan_ = columnSpan < 1 ? 1 : columnSpan;
  repaint();
}

std::string WTableCell::tagName() const {
  if (!table_) return "td";
  // Either count suffices: with one header row and one header column, cells (0, 2) and (3, 0) are
  // headers, (3, 2) is not.
  const bool header =
      row() < table_->headerCount(Orientation::Horizontal) || column_ < table_->headerCount(Orientation::Vertical);
  return header ? "th" : "td";
}

void WTableCell::addTagAttributes(std::string& out) const {
  WContainerWidget::addTagAttributes(out);
  if (rowSpan_ > 1) out += " rowspan=\"" + std::to_string(rowSpan_) + "\"";
  if (columnSpan_ > 1) out += " colspan=\"" + std::to_string(columnSpan_) + "\"";
}

}  // namespace webui
