/*
 * Computes calendar bounds from a local time and builds the SQL that counts activity records
 * within them. Dates are turned into whole days, shifted there and turned back into local times,
 * so a change of clocks cannot move a bound off midnight. The statement only names its parameters;
 * their values travel beside it in two lists that the caller must bind before running it.
 */
#include "qmk_stats_period.h"

#include <core/db/DbDialect.h>

#include <chrono>

namespace {

using namespace std::chrono;

// std::tm counts years from 1900 and months from 0: tm_year 124, tm_mon 1, tm_mday 29 is 29
// February 2024.
sys_days DayOf(const std::tm& time) {
  return sys_days(year_month_day(year(time.tm_year + 1900), month(static_cast<unsigned>(time.tm_mon + 1)),
                                 day(static_cast<unsigned>(time.tm_mday))));
}

// The day at 00:00 as a local time.
std::tm Midnight(sys_days day) {
  year_month_day date(day);
  std::tm time{};
  time.tm_year = static_cast<int>(date.year()) - 1900;
  time.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  time.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  time.tm_wday = static_cast<int>(weekday(day).c_encoding());
  // Leaves it to the C library to decide whether summer time applies on that day.
  time.tm_isdst = -1;
  return time;
}

// Subtracting weekdays gives 0 to 6 days, so a Monday stays put and Sunday 10 March 2024 goes back
// six days to 4 March.
sys_days MondayOf(sys_days day) { return day - (weekday(day) - Monday); }

// Month arithmetic carries over the year: one month back from January 2024 is 1 December 2023.
// Working on the year and month alone avoids days that a shorter month lacks.
sys_days FirstOfMonth(sys_days day, int months_back) {
  year_month_day date(day);
  return sys_days((year_month(date.year(), date.month()) - months(months_back)) / 1);
}

}  // namespace

std::tm qmk_stats_day_start(const std::tm& time, int days_after) { return Midnight(DayOf(time) + days(days_after)); }

std::tm qmk_stats_shift_days(const std::tm& time, int days_after) {
  std::tm shifted = qmk_stats_day_start(time, days_after);
  shifted.tm_hour = time.tm_hour;
  shifted.tm_min = time.tm_min;
  shifted.tm_sec = time.tm_sec;
  return shifted;
}

qmk_stats_bounds qmk_stats_period_bounds(qmk_stats_period period, const std::tm& now) {
  const sys_days today = DayOf(now);
  switch (period) {
    case qmk_stats_period::Today:
      return {Midnight(today), Midnight(today + days(1))};
    case qmk_stats_period::Yesterday:
      return {Midnight(today - days(1)), Midnight(today)};
    case qmk_stats_period::ThisWeek:
      return {Midnight(MondayOf(today)), std::nullopt};
    case qmk_stats_period::LastWeek:
      return {Midnight(MondayOf(today) - weeks(1)), Midnight(MondayOf(today))};
    case qmk_stats_period::ThisMonth:
      return {Midnight(FirstOfMonth(today, 0)), std::nullopt};
    case qmk_stats_period::LastMonth:
      return {Midnight(FirstOfMonth(today, 1)), Midnight(FirstOfMonth(today, 0))};
    case qmk_stats_period::All:
      break;
  }
  return {};
}

namespace {

// The time slot of a record at the scale, as an SQL expression over `logdate`.
std::string SlotExpression(const DbDialect& dialect, int scale, bool hourly) {
  // Takes precedence over the scale. The result is the bare hour without its day, so the bounds
  // must span a single day or the same hours of different days would merge.
  if (hourly) return dialect.DatePart(DbDialect::Part::Hour, "logdate");
  switch (scale) {
    case kStatsYear:
      return dialect.DatePart(DbDialect::Part::Year, "logdate");
    case kStatsMonth:
      return dialect.MonthStart("logdate");
    case kStatsWeek:
      return dialect.WeekStart("logdate");
    default:
      return dialect.DateOf("logdate");
  }
}

}  // namespace

// For "a/b/Doc" the parts are "a/b" and "Doc"; a key without a slash is all activity, with an
// empty type.
std::pair<std::string, std::string> qmk_stats_split_kind(const std::string& key) {
  const auto slash = key.rfind('/');
  if (slash == std::string::npos) return {key, ""};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

qmk_stats_statement qmk_stats_grouping(const DbDialect& dialect, const std::vector<std::string>& kinds, int scale,
                                       bool hourly, const qmk_stats_bounds& bounds) {
  qmk_stats_statement statement;
  std::string events;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const auto [activity, type] = qmk_stats_split_kind(kinds[i]);
    // Numbering from 1 keeps the names distinct: the first kind uses :a1 and :t1, the second :a2
    // and :t2.
    const std::string n = std::to_string(i + 1);
    if (!events.empty()) events += " OR ";
    events += "(activity = :a" + n + " AND COALESCE(to_obj_type, '') = :t" + n + ")";
    statement.texts.emplace_back("a" + n, activity);
    statement.texts.emplace_back("t" + n, type);
  }
  const std::string slot = SlotExpression(dialect, scale, hourly);
  // With no kinds the condition "1 = 0" keeps the statement valid and selects nothing.
  statement.sql = "SELECT activity, COALESCE(to_obj_type, '') AS kind_type, " + slot +
                  " AS slot, COUNT(*) AS items, SUM(seconds) AS sc FROM qmv_user_activity WHERE (" +
                  (events.empty() ? std::string("1 = 0") : events) + ")";
  if (bounds.from) {
    statement.sql += " AND logdate >= :from_date";
    statement.dates.emplace_back("from_date", *bounds.from);
  }
  if (bounds.to) {
    statement.sql += " AND logdate < :to_date";
    statement.dates.emplace_back("to_date", *bounds.to);
  }
  // The ordering goes by column position: slot, then activity, then type.
  statement.sql += " GROUP BY activity, COALESCE(to_obj_type, ''), " + slot + " ORDER BY 3, 1, 2";
  return statement;
}
