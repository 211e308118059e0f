/*
 * Works out key moves, cell texts, zone replies and width settings from plain values, with no
 * state that changes between calls. A key press takes two steps: KeyMove gives a target that may
 * lie outside the table, and ClampCell brings it back inside or reports an empty table. NextCell
 * handles moves that depend on whether the neighbour is editable. Amounts, dates, balances and
 * stored widths all read their text through LeadingNumber, so a text without a number counts as 0
 * in each of them.
 */
#include "qmk_xgrid_rules.h"

#include <common/DateUtils.h>
#include <common/DateValue.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace qmk_xgrid_rules {

namespace {

constexpr int kTab = 9;
constexpr int kLeftKey = 37;
constexpr int kUpKey = 38;
constexpr int kRightKey = 39;
constexpr int kDownKey = 40;

// The integer at the start of the text (blanks skipped, none gives 0), as C reads it.
int LeadingInt(const std::string& text) { return static_cast<int>(LeadingNumber(text)); }

// Cuts the text at fixed offsets: "20260131" gives 2026, 1 and 31. The size test in part gives 0
// for a missing piece and keeps substr from throwing on a text shorter than the offset.
std::string DateText(const std::string& value, const std::string& pattern) {
  if (value.empty()) return {};
  const auto part = [&value](std::size_t at, std::size_t length) {
    return at < value.size() ? LeadingInt(value.substr(at, length)) : 0;
  };
  const DateValue date(part(0, 4), part(4, 2), part(6, 2));
  return date.IsValid() ? FormatDate(date, ResolveDateFormat(pattern)) : std::string();
}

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
  // The bounds are tested before the callback runs, so editable is not asked about a cell outside
  // the table.
  const auto usable = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < columns && editable(r, c); };
  switch (direction) {
    case kDown:
      return Cell{row < rows - 1 ? row + 1 : row, column};
    case kUp:
      return Cell{row > 0 ? row - 1 : row, column};
    // In a table of 3 rows and 4 columns, right from (1,3) returns (1,3) because a row follows,
    // while right from (2,3) returns nothing.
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
  // std::clamp needs a lower bound no greater than the upper one, and an empty table would make
  // the upper one -1. With 5 columns, Tab from column 4 asks for column 5 and ends on 4 again.
  if (rows <= 0 || columns <= 0) return std::nullopt;
  return Cell{std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1)};
}

std::optional<Zone> ParseZoneReply(const std::string& reply) {
  static const std::string kWord = "reszone";
  if (reply.compare(0, kWord.size(), kWord) != 0) return std::nullopt;
  int numbers[5] = {0, 0, 0, 0, 0};
  std::size_t at = kWord.size();
  // Reading stops at the first missing comma or unreadable number, and the rest stay 0:
  // "reszone,2,10,20" gives page 2, left 10, top 20, right 0, bottom 0. from_chars skips no
  // blanks, so a space after a comma also ends it.
  for (int& number : numbers) {
    if (at >= reply.size() || reply[at] != ',') break;
    ++at;
    const char* begin = reply.data() + at;
    const auto [end, error] = std::from_chars(begin, reply.data() + reply.size(), number);
    if (error != std::errc()) break;
    at += static_cast<std::size_t>(end - begin);
  }
  return Zone{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
}

// from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first. It
// ignores the locale and stops at a comma, so "120,50" reads as 120. When nothing matches, value
// stays 0.
double LeadingNumber(const std::string& text) {
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return 0;
  if (text[at] == '+') ++at;
  double value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

std::string ShownValue(const std::string& type, const std::string& value, const std::string& date_pattern) {
  if (type == "amount") {
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", LeadingNumber(value));
    return text;
  }
  if (type == "date") return DateText(value, date_pattern);
  return value;
}

// An empty or non-numeric text counts as balanced; the comparison is exact, so "0.001" does not.
bool IsBalanced(const std::string& value) { return LeadingNumber(value) == 0; }

ColumnType ColumnTypeOfXsd(const std::string& xsd_base_type) {
  static const std::pair<const char*, ColumnType> kTypes[] = {
      {"xs:number", {"number", ""}},
      {"xs:double", {"amount", "2"}},
      {"DoubleSixDecimalType", {"amount", "6"}},
      {"DoubleFourDecimalType", {"amount", "4"}},
      {"DoubleTwoDecimalType", {"amount", "2"}},
      {"xs:date", {"date", ""}},
  };
  for (const auto& [name, type] : kTypes)
    if (xsd_base_type == name) return type;
  return {"string", ""};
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
  // The fraction is cut off, not rounded: "149.9000" gives 149, and "0.5000" gives 0 and so the
  // default 200.
  const int pixels = static_cast<int>(LeadingNumber(text));
  return pixels > 0 ? pixels : 200;
}

bool IsLockedStatus(const std::string& doc_status) {
  return doc_status == "exported" || doc_status == "system_indexed" || doc_status == "user_indexed";
}

// Index 0 gives "0001"; index 9999 gives "10000", since the width of four is only a minimum.
std::string RowNumber(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", index + 1);
  return text;
}

}  // namespace qmk_xgrid_rules
