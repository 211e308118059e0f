#pragma once
// The statements of the spreadsheet types page: the period boxes' bounds on the types'
// creation and modification dates, computed from the local time and bound as values, the list
// of spreadsheet headers under them, and the lines of its CSV download.

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class qmk_recordset;

// The entries of a period box after its first one (which chooses no period), in their order.
enum class qmk_xls_period { None = 0, Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth };

// A period as bounds on a date; an end left open is nullopt.
struct qmk_xls_bounds {
  std::optional<std::tm> from;
  bool from_included = true;
  std::optional<std::tm> to;
  bool to_included = false;
};

// The bounds of a period at `now` (local time). Weeks start on Monday and week 1 holds
// 1 January, so "Esta semana" (a week number at least the current one, in the current year)
// runs from this Monday (1 January in week 1) to the end of the year. "Hoy" includes the next
// midnight; "Mes anterior" ends at 00:00 on the previous month's last day, which it includes.
qmk_xls_bounds qmk_xls_period_bounds(qmk_xls_period period, const std::tm& now);

// The page's WHERE clause: fixed condition texts on `created` and `updated` with the bounds as
// bound dates; empty when neither box chooses a period.
struct qmk_xls_where {
  std::string sql;
  std::vector<std::pair<std::string, std::tm>> dates;
};
qmk_xls_where qmk_xls_where_clause(qmk_xls_period created, qmk_xls_period modified, const std::tm& now);

// The headers of every job's types that have a master key, with `xls_header_id`, `SVKEY`,
// `header_text`, `name`, `version`, `created` and `updated`, in the database's order.
std::string qmk_xls_headers_query(const qmk_xls_where& where);
void qmk_xls_bind(qmk_recordset& query, const qmk_xls_where& where);

// One line of the download: the values quoted, inner quotes doubled, joined by "," and ended
// with a line feed.
std::string qmk_xls_csv_line(const std::vector<std::string>& values);
// A date of the download, "%Y-%m-%d %H:%M:%S"; empty for none.
std::string qmk_xls_csv_date(const std::optional<std::tm>& date);
