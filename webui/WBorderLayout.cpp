/*
 * Places up to five regions on a CSS grid that has tracks only for the regions in use. Both the
 * container's track list and each item's grid lines are worked out afresh from has(), so the two
 * must count the same regions or items land in the wrong tracks.
 */
#include "WBorderLayout.h"

namespace webui {
namespace {

// The item's region is kept in its column field.
LayoutPosition positionOf(int column) { return static_cast<LayoutPosition>(column); }

}  // namespace

bool WBorderLayout::has(LayoutPosition position) const {
  for (const auto& item : items())
    if (positionOf(item.column) == position) return true;
  return false;
}

std::string WBorderLayout::containerStyle() const {
  std::string columns =
      std::string(has(LayoutPosition::West) ? "auto " : "") + "1fr" + (has(LayoutPosition::East) ? " auto" : "");
  std::string rows =
      std::string(has(LayoutPosition::North) ? "auto " : "") + "1fr" + (has(LayoutPosition::South) ? " auto" : "");
  return "display:grid;grid-template-columns:" + columns + ";grid-template-rows:" + rows + ";" + marginStyle();
}

std::string WBorderLayout::itemStyle(const Item& item) const {
  const int westColumns = has(LayoutPosition::West) ? 1 : 0;
  const int northRows = has(LayoutPosition::North) ? 1 : 0;
  const int middleRow = 1 + northRows;
  // One more than the grid's closing column line: with West and East it is 5, so North spans 1 / 4
  // and East takes 3 / 4; with neither it is 3 and North spans 1 / 2.
  const int lastLine = 3 + westColumns + (has(LayoutPosition::East) ? 1 : 0);
  auto area = [](int row, int columnStart, int columnEnd) {
    return "grid-row:" + std::to_string(row) + ";grid-column:" + std::to_string(columnStart) + " / " +
           std::to_string(columnEnd) + ";min-width:0;min-height:0;";
  };
  switch (positionOf(item.column)) {
    case LayoutPosition::North:
      return area(1, 1, lastLine - 1);
    case LayoutPosition::South:
      return area(middleRow + 1, 1, lastLine - 1);
    case LayoutPosition::West:
      return area(middleRow, 1, 2);
    case LayoutPosition::East:
      return area(middleRow, lastLine - 2, lastLine - 1);
    default:
      return area(middleRow, 1 + westColumns, 2 + westColumns);
  }
}

}  // namespace webui
