/*
 * Turns the chosen periods into date bounds, the bounds into a WHERE clause with named dates, and
 * joins that clause to the headers query; two more helpers format the CSV output. The calendar
 * work is done on year_month_day values and goes back to std::tm only for binding. The same
 * qmk_xls_where must serve both qmk_xls_headers_query and qmk_xls_bind, since its text names the
 * parameters that its dates fill.
 */
#include "qmk_doctypes_xls_query.h"

#include <common/CsvText.h>
#include <core/db/qmk_recordset.h>

#include <chrono>

namespace {

using namespace std::chrono;

// std::tm counts years from 1900 and months from 0: 5 March 2024 becomes 124, 2, 5. The time
// fields stay zero, and -1 leaves daylight saving undetermined.
std::tm Midnight(year_month_day day) {
  std::tm time{};
  time.tm_year = static_cast<int>(day.year()) - 1900;
  time.tm_mon = static_cast<int>(static_cast<unsigned>(day.month())) - 1;
  time.tm_mday = static_cast<int>(static_cast<unsigned>(day.day()));
  time.tm_isdst = -1;
  return time;
}

// The reverse of Midnight; the time of day is dropped.
year_month_day DayOf(const std::tm& time) {
  return year{time.tm_year + 1900} / month{static_cast<unsigned>(time.tm_mon + 1)} /
         day{static_cast<unsigned>(time.tm_mday)};
}

// Goes through a day count so that month and year ends carry over: 28 February 2024 plus 2 is 1
// March.
year_month_day Shifted(year_month_day date, int days) {
  return year_month_day{sys_days{date} + std::chrono::days{days}};
}

year_month_day MondayOf(year_month_day date) {
  const weekday week_day{sys_days{date}};
  // The ISO number runs from 1 for Monday to 7 for Sunday, so Sunday 10 March 2024 goes back 6
  // days to 4 March.
  return Shifted(date, -static_cast<int>((week_day.iso_encoding() - 1)));
}

qmk_xls_bounds Closed(year_month_day from, year_month_day to) { return {Midnight(from), true, Midnight(to), true}; }

// The condition on the column for the bounds, its dates bound under `prefix` + "_from"/"_to".
std::string Condition(const std::string& column, const std::string& prefix, const qmk_xls_bounds& bounds,
                      qmk_xls_where& where) {
  // With both ends open the result would be "()", which is not a valid condition; the caller
  // therefore leaves out None.
  std::string sql;
  if (bounds.from) {
    sql += column + (bounds.from_included ? " >= :" : " > :") + prefix + "_from";
    where.dates.emplace_back(prefix + "_from", *bounds.from);
  }
  if (bounds.to) {
    if (!sql.empty()) sql += " AND ";
    sql += column + (bounds.to_included ? " <= :" : " < :") + prefix + "_to";
    where.dates.emplace_back(prefix + "_to", *bounds.to);
  }
  return "(" + sql + ")";
}

}  // namespace

qmk_xls_bounds qmk_xls_period_bounds(qmk_xls_period period, const std::tm& now) {
  const year_month_day today = DayOf(now);
  const year_month_day first_of_month = today.year() / today.month() / 1;
  switch (period) {
    case qmk_xls_period::Today:
      return Closed(today, Shifted(today, 1));
    case qmk_xls_period::Yesterday:
      return {Midnight(Shifted(today, -1)), true, Midnight(today), false};
    case qmk_xls_period::ThisWeek: {
      const year_month_day new_year = today.year() / January / 1;
      const year_month_day monday = MondayOf(today);
      // In the first days of January the Monday may lie in the old year. On 1 January 2025, a
      // Wednesday, it is 30 December 2024, so the range starts at 1 January 2025 and ends before 1
      // January 2026.
      return {Midnight(sys_days{monday} < sys_days{new_year} ? new_year : monday), true,
              Midnight((today.year() + years{1}) / January / 1), false};
    }
    case qmk_xls_period::LastWeek: {
      const year_month_day monday = MondayOf(today);
      // On Wednesday 13 March 2024 this gives 4 March to 11 March, both at midnight.
      return Closed(Shifted(monday, -7), monday);
    }
    case qmk_xls_period::ThisMonth:
      // No upper end, so dates later than `now` match as well.
      return {Midnight(first_of_month), true, std::nullopt, false};
    case qmk_xls_period::LastMonth: {
      // Counting back from the first of the month keeps the date valid, where 31 March less one
      // month would be 31 February. January leads to December of the year before.
      const year_month_day first_of_previous =
          year_month_day{first_of_month.year() / first_of_month.month() / 1} - months{1};
      // Its last day belongs to it whole: the month ends where this one begins.
      return {Midnight(first_of_previous), true, Midnight(first_of_month), false};
    }
    case qmk_xls_period::None:
      break;
  }
  return {};
}

// The prefixes "updated" and "created" keep the parameter names apart when both periods are
// chosen.
qmk_xls_where qmk_xls_where_clause(qmk_xls_period created, qmk_xls_period modified, const std::tm& now) {
  qmk_xls_where where;
  std::string modified_sql, created_sql;
  if (modified != qmk_xls_period::None)
    modified_sql = Condition("qmv_jobtypes.updated", "updated", qmk_xls_period_bounds(modified, now), where);
  if (created != qmk_xls_period::None)
    created_sql = Condition("qmv_jobtypes.created", "created", qmk_xls_period_bounds(created, now), where);
  if (!modified_sql.empty() && !created_sql.empty())
    where.sql = " WHERE " + modified_sql + " AND " + created_sql;
  else if (!modified_sql.empty() || !created_sql.empty())
    where.sql = " WHERE " + modified_sql + created_sql;
  return where;
}

std::string qmk_xls_headers_query(const qmk_xls_where& where) {
  // The inner joins give one row for each pairing of a header with a master key of its type, so a
  // type with 3 headers and 2 keys yields 6. The clause brings its own leading space.
  return "SELECT varnsys_xls_headers.id AS xls_header_id, varnsys_masterkey_types.SVKEY AS SVKEY, "
         "varnsys_xls_headers.header_text AS header_text, qmv_jobtypes.name AS name, qmv_jobtypes.version AS version, "
         "qmv_jobtypes.created AS created, qmv_jobtypes.updated AS updated FROM varnsys_xls_headers "
         "INNER JOIN qmv_jobtypes ON varnsys_xls_headers.idtype = qmv_jobtypes.id_type "
         "INNER JOIN varnsys_masterkey_types ON qmv_jobtypes.id_type = varnsys_masterkey_types.IDTYPE" +
         where.sql;
}

void qmk_xls_bind(qmk_recordset& query, const qmk_xls_where& where) {
  for (const auto& [name, date] : where.dates) query.add_param(name, date);
}

std::string qmk_xls_csv_line(const std::vector<std::string>& values) { return CsvLine(values, ','); }

std::string qmk_xls_csv_date(const std::optional<std::tm>& date) {
  if (!date) return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &*date);
  return text;
}
