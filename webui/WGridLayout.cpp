/*
 * Turns the layout's cells and column stretches into CSS grid declarations, one string for the
 * container and one for each item.
 */
#include "WGridLayout.h"

#include <algorithm>

namespace webui {

void WGridLayout::setColumnStretch(int column, int stretch) {
  if (column < 0) return;
  if (static_cast<std::size_t>(column) >= columnStretch_.size())
    columnStretch_.resize(static_cast<std::size_t>(column) + 1, 0);
  columnStretch_[static_cast<std::size_t>(column)] = stretch;
}

std::string WGridLayout::containerStyle() const {
  int columns = static_cast<int>(columnStretch_.size());
  // Spans can reach past the stretched columns: stretch {1} and an item at column 2 spanning 2
  // make four tracks, "1fr auto auto auto".
  for (const auto& item : items()) columns = std::max(columns, item.column + item.columnSpan);
  std::string templateColumns;
  for (int c = 0; c < columns; ++c) {
    int stretch = static_cast<std::size_t>(c) < columnStretch_.size() ? columnStretch_[static_cast<std::size_t>(c)] : 0;
    templateColumns += stretch > 0 ? " " + std::to_string(stretch) + "fr" : " auto";
  }
  return "display:grid;grid-template-columns:" + templateColumns + ";" + marginStyle();
}

std::string WGridLayout::itemStyle(const Item& item) const {
  // Grid lines count from 1, rows and columns here from 0.
  return "grid-row:" + std::to_string(item.row + 1) + " / span " + std::to_string(item.rowSpan) +
         ";grid-column:" + std::to_string(item.column + 1) + " / span " + std::to_string(item.columnSpan) + ";";
}

}  // namespace webui
