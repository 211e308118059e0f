#include "qmk_xgrid_rules.h"

#include <core/xls/XgridCells.h>

#include <algorithm>
#include <cstdio>

namespace qmk_xgrid_rules {

namespace {

constexpr int kTab = 9;
constexpr int kLeftKey = 37;
constexpr int kUpKey = 38;
constexpr int kRightKey = 39;
constexpr int kDownKey = 40;

}  // namespace

std::optional<Move> KeyMove(int key_code, bool ctrl, int row, int column) {
  switch (key_code) {
    case kUpKey:
      return Move{row - 1, column, kUp};
    case kDownKey:
      return Move{row + 1, column, kDown};
    case kLeftKey:
      if (ctrl) return Move{row, column - 1, kLeft};
      return std::nullopt;
    case kRightKey:
      if (ctrl) return Move{row, column + 1, kRight};
      return std::nullopt;
    case kTab:
      return Move{row, column + 1, kRight};
    default:
      return std::nullopt;
  }
}

std::optional<Cell> NextCell(int direction, int row, int column, int rows, int columns,
                             const std::function<bool(int row, int column)>& editable) {
  if (row < 0 || column < 0) return std::nullopt;
  const auto usable = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < columns && editable(r, c); };
  switch (direction) {
    case kDown:
      return Cell{row < rows - 1 ? row + 1 : row, column};
    case kUp:
      return Cell{row > 0 ? row - 1 : row, column};
    case kRight:
      if (column < columns - 1 && usable(row, column + 1)) return Cell{row, column + 1};
      if (row < rows - 1) return Cell{row, column};
      return std::nullopt;
    case kLeft:
      if (column > 0 && usable(row, column - 1)) return Cell{row, column - 1};
      if (row > 0) return Cell{row, column};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Cell> ClampCell(int row, int column, int rows, int columns) {
  if (rows <= 0 || columns <= 0) return std::nullopt;
  return Cell{std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1)};
}

std::string WidthKey(int table, const std::string& job_text, int column) {
  return "qmk_xgrid_panel_" + job_text + "_x" + std::to_string(table) + "_" + std::to_string(column);
}

std::string WidthText(double pixels) {
  char text[64];
  std::snprintf(text, sizeof text, "%.04f", pixels);
  return text;
}

int WidthPixels(const std::string& text) {
  const int pixels = static_cast<int>(XgridNumber(text));
  return pixels > 0 ? pixels : 200;
}

bool IsLockedStatus(const std::string& doc_status) {
  return doc_status == "exported" || doc_status == "system_indexed" || doc_status == "user_indexed";
}

std::string RowNumber(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", index + 1);
  return text;
}

}  // namespace qmk_xgrid_rules
