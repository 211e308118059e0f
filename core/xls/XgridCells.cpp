/*
 * Turns the stored texts of capture-table cells into numbers and shown values, and reads a
 * module's zone reply. Text that cannot be read gives 0, an empty text or no zone; nothing is
 * reported as an error.
 */
#include "XgridCells.h"

#include <common/DateUtils.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

double XgridNumber(const std::string& value) {
  const char* begin = value.c_str();
  const char* end = begin + value.size();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first. It
  // ignores the locale, and the decimal separator is always a point.
  if (begin < end && *begin == '+') ++begin;
  double number = 0;
  if (std::from_chars(begin, end, number).ec != std::errc()) return 0;
  return number;
}

std::string XgridShownValue(const std::string& type, const std::string& value, const std::string& date_pattern) {
  if (type == "amount") {
    char text[64];
    std::snprintf(text, sizeof text, "%.02f", XgridNumber(value));
    return text;
  }
  if (type != "date" || value.empty()) return value;
  const auto part = [&value](size_t from, size_t count) {
    // A text that is too short gives 0 for the missing part: "2024" has month 0 and day 0. The
    // test also keeps substr from throwing past the end.
    return from < value.size() ? std::atoi(value.substr(from, count).c_str()) : 0;
  };
  const DateValue date(part(0, 4), part(4, 2), part(6, 2));
  return date.IsValid() ? FormatDate(date, date_pattern) : std::string();
}

bool XgridBalanced(const std::string& last_row_value) { return XgridNumber(last_row_value) == 0; }

std::optional<XgridZone> ParseXgridZone(const std::string& reply) {
  if (reply.compare(0, 7, "reszone") != 0) return std::nullopt;
  XgridZone zone;
  // sscanf stops at the first number it cannot read, and the rest keep their 0: "reszone,2,10"
  // gives page 2, left 10.
  std::sscanf(reply.c_str(), "reszone,%d,%d,%d,%d,%d", &zone.page, &zone.left, &zone.top, &zone.right, &zone.bottom);
  return zone;
}
