#pragma once
// The filter of the report builder, composed once from the state of its five panels: the
// statements of the report's count, its pages and its chart over `qmv_user_activity_view2`.
// Each statement's text holds fixed fragments and "?" markers only; every user id, job id,
// activity name, date and row offset is a value bound in the order of `values`. An object
// type only picks one of six fixed conditions (one outside them picks none). The period's
// bounds are computed here from the local time of the run, the same for every engine.

#include <ctime>
#include <string>
#include <variant>
#include <vector>

class DbDialect;
class qmk_recordset;

// The period panel's choices, by their index; None when no button is chosen.
enum class qmk_report_period { None = -1, All = 0, Today = 1, Last24h = 2, LastWeek = 3, LastMonth = 4, Range = 5 };

// A list panel: its "all" box and the keys of its ticked rows, in the panel's order.
struct qmk_report_list {
  bool all = true;
  std::vector<std::string> ticked;
};

struct qmk_report_filter {
  qmk_report_period period = qmk_report_period::All;
  std::tm now{};        // local time of the run
  std::tm date_from{};  // the range's days (period Range)
  std::tm date_to{};
  qmk_report_list users;
  qmk_report_list jobs;
  qmk_report_list objtypes;
  qmk_report_list activities;
};

using qmk_report_value = std::variant<std::string, std::tm, long long>;

struct qmk_report_statement {
  std::string sql;
  std::vector<qmk_report_value> values;
};

// The conditions of the period, users, jobs and activities joined with " and ", with " WHERE "
// in front; empty text and no values when none applies.
qmk_report_statement qmk_report_where(const qmk_report_filter& filter);

// The number of matching records, as the column `items`.
qmk_report_statement qmk_report_count(const qmk_report_filter& filter);

// The report's order by the table's sort column: 0 the user's name, 1 the date (each then by
// the record's id in the same direction); any other column by the id alone, ascending.
std::string qmk_report_order(int sort_column, bool descending);

// Every column of the matching records in the report's order; with `rows` above 0 only the
// page of that many rows after `offset` rows.
qmk_report_statement qmk_report_select(const qmk_report_filter& filter, const DbDialect& dialect, int sort_column,
                                       bool descending, int rows = 0, long long offset = 0);

// Where a download stands: the last record written.
struct qmk_report_mark {
  std::string name;  // "" for a record without a user's name
  std::tm logdate{};
  long long id = 0;
};

// One piece of a download: at most `rows` of the matching records after `after` (from the
// first when null), in the order of qmk_report_order but for names, which sort as "" when
// missing; so the pieces follow each other without repeats or gaps, and no result stays open
// between them.
qmk_report_statement qmk_report_select_after(const qmk_report_filter& filter, const DbDialect& dialect, int sort_column,
                                             bool descending, int rows, const qmk_report_mark* after);

// The chart's time buckets.
enum class qmk_report_granularity { Hour, Day, Week, Month };

// The chart's two settings kept between runs: the scale that the report run sets from the
// period (3 for "Hoy" and "Últimas 24h", 2 for "Última semana", 1 for "Último mes" and
// "Periodo:", unchanged otherwise) and the sub-mode that the chart run sets (0 "Hoy", 1
// "Últimas 24h", 3 "Última semana", 5 "Último mes", 6 "Todo", unchanged otherwise).
int qmk_report_chart_scale(qmk_report_period period, int scale);
int qmk_report_chart_mode(qmk_report_period period, int mode);
// Scale 2 weeks, 1 months; 3 hours under the sub-modes 0 and 1, else days.
qmk_report_granularity qmk_report_granularity_of(int scale, int mode);

// Counts of the matching records by activity, object type and bucket: columns `Activity`,
// `to_obj_type`, `items`, `sc` (the sum of seconds), `slot` (the bucket's first day,
// "YYYY-MM-DD…": the day, its week's Monday or its month's 1st) and, by the hour, `hour`;
// in time order.
qmk_report_statement qmk_report_chart(const qmk_report_filter& filter, const DbDialect& dialect,
                                      qmk_report_granularity granularity);

// The report's eleven columns of the query's current record, as the table and the download
// show them: user, date ("%Y/%m/%d %H:%M:%S"), activity, the job, batch and document-type
// names by the object type (compared exactly), description, code, seconds, object type and id.
std::vector<std::string> qmk_report_row_texts(const qmk_recordset& query);

// Adds the statement's values to the query in their order (for its "?" markers).
void qmk_report_bind(qmk_recordset& query, const qmk_report_statement& statement);
