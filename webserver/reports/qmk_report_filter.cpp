/*
 * Composes the report's SQL from the panel state and turns fetched records into display texts.
 * qmk_report_where builds the shared WHERE text, and the count, page, download and chart
 * statements each wrap their own SELECT around it. Text and bound values grow side by side, so a
 * marker's place in the text decides which value it gets. qmk_report_bind later adds those values
 * to the query in that order. The chart's scale and mode settle the bucket by which
 * qmk_report_chart groups.
 */
#include "qmk_report_filter.h"

#include "qmk_stats_period.h"

#include <core/db/DbDialect.h>
#include <core/db/qmk_recordset.h>

#include <array>
#include <ctime>
#include <optional>

namespace {

constexpr const char* kSource = " FROM qmv_user_activity_view2";

// The conditions that pick a job's records of one object type, the job id bound once.
struct ObjectTypeGroup {
  const char* type;
  const char* condition;
};

// The order matters: JobGroups takes the first four entries by index when all object types are
// wanted. Each condition holds exactly one marker, so each use needs one bound job id.
constexpr std::array<ObjectTypeGroup, 6> kTypeGroups{{
    {"job", "(to_obj_type = 'job' AND to_obj_id = ?)"},
    {"batch", "(to_obj_type = 'batch' AND batches_idjob = ?)"},
    {"document", "(to_obj_type = 'document' AND doc_idjob = ?)"},
    {"document_type", "(to_obj_type = 'document_type' AND doctypes_idjob = ?)"},
    {"user", "(to_obj_type = 'user' AND doctypes_idjob = ?)"},
    {"xsd_template", "(to_obj_type = 'xsd_template' AND doctypes_idjob = ?)"},
}};

// Collects condition texts and their values. A helper that returns a condition must bind its
// values in the order of its own markers, and conditions must be added in the order they were
// built.
class Conditions {
 public:
  void Add(const std::string& condition) {
    if (condition.empty()) return;
    if (!text_.empty()) text_ += " and ";
    text_ += condition;
  }
  qmk_report_statement& statement() { return statement_; }
  void Bind(qmk_report_value value) { statement_.values.push_back(std::move(value)); }
  // Moves the statement out, so it is called once, at the end. Without conditions the text stays
  // empty, which lets callers append it to their FROM clause unchecked.
  qmk_report_statement Finish() {
    if (!text_.empty()) statement_.sql = " WHERE " + text_;
    return std::move(statement_);
  }

 private:
  std::string text_;
  qmk_report_statement statement_;
};

std::string PeriodCondition(const qmk_report_filter& filter, Conditions& out) {
  auto from = [&](const std::tm& bound) {
    out.Bind(bound);
    return std::string("(logdate >= ?)");
  };
  switch (filter.period) {
    case qmk_report_period::Today:
      return from(qmk_stats_day_start(filter.now));
    case qmk_report_period::Last24h:
      return from(qmk_stats_shift_days(filter.now, -1));
    case qmk_report_period::LastWeek:
      return from(qmk_stats_shift_days(filter.now, -7));
    case qmk_report_period::LastMonth:
      return from(qmk_stats_shift_days(filter.now, -30));
    case qmk_report_period::Range:
      // Up to the day after the last one at 00:00, that midnight excluded.
      out.Bind(qmk_stats_day_start(filter.date_from));
      out.Bind(qmk_stats_day_start(filter.date_to, 1));
      return "(logdate >= ? AND logdate < ?)";
    case qmk_report_period::All:
    case qmk_report_period::None:
      break;
  }
  // All and None bind nothing and return an empty text, which Add skips.
  return {};
}

// "(column = ? Or column = ? …)" over the ticked keys; none without an "all" box or a tick.
std::string AnyOf(const qmk_report_list& list, const char* column, Conditions& out) {
  if (list.all || list.ticked.empty()) return {};
  std::string text;
  for (const auto& key : list.ticked) {
    if (!text.empty()) text += " Or ";
    text += std::string("(") + column + " = ?)";
    out.Bind(key);
  }
  // The outer brackets keep the Or terms together when joined with " and ". Two ticked activities
  // give "((activity = ?) Or (activity = ?))" and two values.
  return "(" + text + ")";
}

void AddGroup(std::string& groups, const std::string& group) {
  if (!groups.empty()) groups += " Or ";
  groups += group;
}

// The groups of one job: its records of every object type, of the ticked types, or through
// its document types only.
void JobGroups(const std::string& job, const qmk_report_list& objtypes, std::string& groups, Conditions& out) {
  if (objtypes.all) {
    std::string any;
    // The job id is bound once per condition, so one job adds four values here.
    for (size_t i = 0; i < 4; ++i) {
      if (!any.empty()) any += " OR ";
      any += kTypeGroups[i].condition;
      out.Bind(job);
    }
    AddGroup(groups, "(" + any + ")");
    return;
  }
  if (objtypes.ticked.empty()) {
    AddGroup(groups, "(doctypes_idjob = ?)");
    out.Bind(job);
    return;
  }
  // A ticked type outside the table adds neither text nor value, so markers and values stay in
  // step.
  for (const auto& type : objtypes.ticked)
    for (const auto& known : kTypeGroups)
      if (type == known.type) {
        AddGroup(groups, known.condition);
        out.Bind(job);
      }
}

// Ticked jobs keep their own records only: a record of no job (a logon) or of a type that no
// ticked job has is left out; with no job ticked nothing is filtered.
std::string JobsCondition(const qmk_report_filter& filter, Conditions& out) {
  if (filter.jobs.all || filter.jobs.ticked.empty()) return {};
  std::string groups;
  for (const auto& job : filter.jobs.ticked) JobGroups(job, filter.objtypes, groups, out);
  // Reached when jobs are ticked but no ticked type is in the table. An empty text would drop the
  // filter and return every job's records, so a condition that matches nothing stands in.
  if (groups.empty()) return "(1 = 0)";
  return "(" + groups + ")";
}

// Hour shares the day's slot because the chart adds the hour as a column of its own.
std::string SlotOf(const DbDialect& dialect, qmk_report_granularity granularity) {
  switch (granularity) {
    case qmk_report_granularity::Week:
      return dialect.WeekStart("logdate");
    case qmk_report_granularity::Month:
      return dialect.MonthStart("logdate");
    case qmk_report_granularity::Hour:
    case qmk_report_granularity::Day:
      break;
  }
  return dialect.DateOf("logdate");
}

}  // namespace

qmk_report_statement qmk_report_where(const qmk_report_filter& filter) {
  Conditions conditions;
  // The argument runs first and binds its values, then Add appends the text; keeping one call per
  // condition keeps both in the same order.
  conditions.Add(PeriodCondition(filter, conditions));
  conditions.Add(AnyOf(filter.users, "id_usr", conditions));
  conditions.Add(JobsCondition(filter, conditions));
  conditions.Add(AnyOf(filter.activities, "activity", conditions));
  return conditions.Finish();
}

qmk_report_statement qmk_report_count(const qmk_report_filter& filter) {
  qmk_report_statement statement = qmk_report_where(filter);
  statement.sql = std::string("SELECT COUNT(*) AS items") + kSource + statement.sql;
  return statement;
}

std::string qmk_report_order(int sort_column, bool descending) {
  const std::string direction = descending ? " DESC" : " ASC";
  // The id breaks ties between equal names or dates, so paging by offset sees one fixed order.
  if (sort_column == 0) return " ORDER BY name" + direction + ", id" + direction;
  if (sort_column == 1) return " ORDER BY logdate" + direction + ", id" + direction;
  return " ORDER BY id ASC";
}

qmk_report_statement qmk_report_select(const qmk_report_filter& filter, const DbDialect& dialect, int sort_column,
                                       bool descending, int rows, long long offset) {
  qmk_report_statement statement = qmk_report_where(filter);
  statement.sql = std::string("SELECT *") + kSource + statement.sql + qmk_report_order(sort_column, descending);
  // With rows at 0 the whole result is selected. The offset is bound last because its marker ends
  // the text: 50 rows at offset 100 give records 101 to 150.
  if (rows > 0) {
    statement.sql += dialect.Limit(rows) + " OFFSET ?";
    statement.values.emplace_back(offset);
  }
  return statement;
}

qmk_report_statement qmk_report_select_after(const qmk_report_filter& filter, const DbDialect& dialect, int sort_column,
                                             bool descending, int rows, const qmk_report_mark* after) {
  qmk_report_statement statement = qmk_report_where(filter);
  const std::string direction = descending ? " DESC" : " ASC";
  const std::string beyond = descending ? " < ?" : " > ?";
  // A null name would fail both comparisons with the mark and its record would be lost between
  // pieces; COALESCE gives it a comparable value.
  const char* key = sort_column == 0 ? "COALESCE(name, '')" : sort_column == 1 ? "logdate" : nullptr;
  if (after) {
    // Drops the 7 characters of " WHERE " and brackets the filter, so " WHERE (logdate >= ?)"
    // becomes " WHERE ((logdate >= ?)) AND ".
    const std::string where = statement.sql.empty() ? " WHERE " : " WHERE (" + statement.sql.substr(7) + ") AND ";
    if (key) {
      // Ascending after name "Ana" and id 7, this keeps later names, and "Ana" itself only from id
      // 8 on. Descending turns both comparisons round.
      statement.sql = where + "(" + key + beyond + " OR (" + key + " = ? AND id" + beyond + "))";
      // The key has two markers, so its value is bound twice, before the id.
      for (int i = 0; i < 2; ++i) {
        if (sort_column == 0)
          statement.values.emplace_back(after->name);
        else
          statement.values.emplace_back(after->logdate);
      }
    } else {
      // This order ignores the direction, so the comparison must stay ascending too.
      statement.sql = where + "id > ?";
    }
    statement.values.emplace_back(after->id);
  }
  // Must sort by the same expression that the mark is compared with, or pieces would overlap or
  // skip records.
  const std::string order =
      key ? std::string(" ORDER BY ") + key + direction + ", id" + direction : std::string(" ORDER BY id ASC");
  statement.sql = std::string("SELECT *") + kSource + statement.sql + order + dialect.Limit(rows);
  return statement;
}

namespace {

// The job, batch and document-type names of a record, by its object type.
struct ObjectNames {
  const char* type;
  const char* job;
  const char* batch;
  const char* doctype;
};
constexpr ObjectNames kObjectNames[] = {
    {"job", "job_name", nullptr, nullptr},
    {"batch", "batches_jobname", "batch_name", nullptr},
    {"document", "doc_jobname", "doc_batchname", nullptr},
    {"document_type", "doctypes_jobname", nullptr, "doctypes_name"},
};

std::string FormatDate(const std::optional<std::tm>& date) {
  if (!date) return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &*date);
  return text;
}

}  // namespace

// Types outside kObjectNames leave the three names blank; a batch record fills job and batch only.
std::vector<std::string> qmk_report_row_texts(const qmk_recordset& query) {
  const std::string type = query.get_val_string("to_obj_type");
  std::string names[3];
  for (const auto& object : kObjectNames)
    if (type == object.type) {
      const char* columns[3] = {object.job, object.batch, object.doctype};
      for (int i = 0; i < 3; ++i)
        if (columns[i]) names[i] = query.get_val_string(columns[i]);
    }
  return {query.get_val_string("name"),
          FormatDate(query.get_val_date("logdate")),
          query.get_val_string("activity"),
          names[0],
          names[1],
          names[2],
          query.get_val_string("Description"),
          query.get_val_string("code"),
          query.get_val_string("seconds"),
          type,
          query.get_val_string("to_obj_id")};
}

int qmk_report_chart_scale(qmk_report_period period, int scale) {
  switch (period) {
    case qmk_report_period::Today:
    case qmk_report_period::Last24h:
      return 3;
    case qmk_report_period::LastWeek:
      return 2;
    case qmk_report_period::LastMonth:
    case qmk_report_period::Range:
      return 1;
    case qmk_report_period::All:
    case qmk_report_period::None:
      break;
  }
  return scale;
}

int qmk_report_chart_mode(qmk_report_period period, int mode) {
  switch (period) {
    case qmk_report_period::Today:
      return 0;
    case qmk_report_period::Last24h:
      return 1;
    case qmk_report_period::LastWeek:
      return 3;
    case qmk_report_period::LastMonth:
      return 5;
    case qmk_report_period::All:
      return 6;
    case qmk_report_period::Range:
    case qmk_report_period::None:
      break;
  }
  return mode;
}

// The mode counts only under scale 3. After a run for today (3, 0) the buckets are hours;
// switching to all keeps scale 3 but sets mode 6, which gives days.
qmk_report_granularity qmk_report_granularity_of(int scale, int mode) {
  if (scale == 2) return qmk_report_granularity::Week;
  if (scale == 1) return qmk_report_granularity::Month;
  if (scale == 3 && (mode == 0 || mode == 1)) return qmk_report_granularity::Hour;
  return qmk_report_granularity::Day;
}

qmk_report_statement qmk_report_chart(const qmk_report_filter& filter, const DbDialect& dialect,
                                      qmk_report_granularity granularity) {
  qmk_report_statement statement = qmk_report_where(filter);
  const std::string slot = SlotOf(dialect, granularity);
  const bool hourly = granularity == qmk_report_granularity::Hour;
  const std::string hour = dialect.DatePart(DbDialect::Part::Hour, "logdate");
  // The numbers in ORDER BY are column positions: 5 is the slot and 6 the hour, present only when
  // hourly. A column inserted before them would shift the sort.
  statement.sql = "SELECT activity AS Activity, to_obj_type, COUNT(*) AS items, SUM(seconds) AS sc, " + slot +
                  " AS slot" + (hourly ? ", " + hour + " AS hour" : std::string()) + kSource + statement.sql +
                  " GROUP BY activity, to_obj_type, " + slot + (hourly ? ", " + hour : std::string()) + " ORDER BY 5" +
                  (hourly ? ", 6" : "") + ", 1, 2";
  return statement;
}

void qmk_report_bind(qmk_recordset& query, const qmk_report_statement& statement) {
  // The visit passes each value in its own type, so add_param gets a string, a date or a number.
  for (const auto& value : statement.values) std::visit([&](const auto& v) { query.add_param("", v); }, value);
}
