#pragma once
// The periods of the usage statistics, as bounds on the records' dates computed from the
// local time: each period is from its first moment (included) up to its end (not included),
// either of which may be open. Weeks start on Monday.

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DbDialect;

enum qmk_stats_scale { kStatsYear = 0, kStatsMonth = 1, kStatsWeek = 2, kStatsDay = 3 };

enum class qmk_stats_period { Today = 0, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth, All };

struct qmk_stats_bounds {
  std::optional<std::tm> from;  // included
  std::optional<std::tm> to;    // not included
};

// "Hoy" today 00:00 to tomorrow 00:00; "Ayer" yesterday 00:00 to today 00:00; "Esta semana"
// from this Monday 00:00; "Semana anterior" last Monday to this Monday; "Este mes" from the
// 1st 00:00; "Mes anterior" the previous month's 1st to this month's 1st; "Todos" unbounded.
qmk_stats_bounds qmk_stats_period_bounds(qmk_stats_period period, const std::tm& now);

// The day of `time`, `days` later (earlier when negative), at 00:00.
std::tm qmk_stats_day_start(const std::tm& time, int days = 0);
// The same clock time `days` later (earlier when negative), by the calendar.
std::tm qmk_stats_shift_days(const std::tm& time, int days);

// The grouping statement of the usage statistics: one row per event kind and time slot, with
// `activity`, `kind_type` (the object type, "" for none), `slot` (the year, the first day of
// the month or of the week, the day as "YYYY-MM-DD…", or the hour when `hourly`), `items`
// (the count) and `sc` (the sum of seconds), ordered by slot; each kind ("activity/type",
// split at its last "/") and each bound is a bound value.
struct qmk_stats_statement {
  std::string sql;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, std::tm>> dates;
};

qmk_stats_statement qmk_stats_grouping(const DbDialect& dialect, const std::vector<std::string>& kinds, int scale,
                                       bool hourly, const qmk_stats_bounds& bounds);

// The key of an event kind, "activity/object type", split at its last "/".
std::pair<std::string, std::string> qmk_stats_split_kind(const std::string& key);
