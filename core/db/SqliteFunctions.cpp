/*
 * Implements month arithmetic on date text as a function callable from SQL. AddMonthsFunction
 * unpacks the SQLite arguments, ParseDateTime splits and checks the text, and AddMonths calculates
 * and formats the result. The result always carries a time, 00:00:00 when the input was a date
 * alone.
 */
#include "SqliteFunctions.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

struct DateTimeText {
  std::chrono::year_month_day date;
  int hour = 0, minute = 0, second = 0;
};

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or with a "T" between; fractions are dropped.
std::optional<DateTimeText> ParseDateTime(const char* text) {
  int y = 0, m = 0, d = 0;
  DateTimeText out;
  // The separator is read but not counted, so a date gives 3 and a full date-time 6. "2024-01-31
  // 10:20" gives 5 and is refused.
  int read = std::sscanf(text, "%4d-%2d-%2d%*1[ T]%2d:%2d:%2d", &y, &m, &d, &out.hour, &out.minute, &out.second);
  if (read != 3 && read != 6) return std::nullopt;
  out.date = std::chrono::year{y} / m / d;
  if (!out.date.ok() || out.hour > 23 || out.minute > 59 || out.second > 59) return std::nullopt;
  return out;
}

std::string AddMonths(const DateTimeText& value, long long months) {
  using namespace std::chrono;
  // Adding to year and month alone avoids passing through a day that does not exist: 2024-01-31
  // plus 1 gives 2024-02, whose last day turns 31 into 29.
  year_month target = year_month{value.date.year(), value.date.month()} + std::chrono::months{months};
  day last = year_month_day_last{target.year(), month_day_last{target.month()}}.day();
  year_month_day date{target.year(), target.month(), std::min(value.date.day(), last)};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), value.hour, value.minute,
                value.second);
  return text;
}

void AddMonthsFunction(sqlite3_context* context, int, sqlite3_value** args) {
  const unsigned char* text = sqlite3_value_text(args[0]);
  if (!text || sqlite3_value_type(args[1]) == SQLITE_NULL) return sqlite3_result_null(context);
  std::optional<DateTimeText> value = ParseDateTime(reinterpret_cast<const char*>(text));
  if (!value) return sqlite3_result_null(context);
  std::string result = AddMonths(*value, sqlite3_value_int64(args[1]));
  // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because result is destroyed on
  // return.
  sqlite3_result_text(context, result.c_str(), static_cast<int>(result.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RegisterSqliteFunctions(sqlite3* connection) {
  // SQLite enforces the count of 2, so the function can read both arguments without checking how
  // many came.
  sqlite3_create_function(connection, "varn_add_months", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                          AddMonthsFunction, nullptr, nullptr);
}
