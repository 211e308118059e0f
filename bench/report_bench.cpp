// The report builder's run over 200,000 activity records on each engine: the count, the first
// page of 70 rows and the chart's grouped query, for "Todo" and for a one-month range with two
// jobs ticked, each beside the same three statements run bare through SOCI (the difference is
// our overhead). SQLite runs on a temporary file; PostgreSQL on VARN_BENCH_PG (a connection
// string), in a schema of its own that is dropped afterwards.

#include "BenchDatabases.h"

#include "BenchTiming.h"

#include <webserver/reports/qmk_report_filter.h>
#include <webserver/reports/qmk_stats_period.h>

#include <core/client/varn_client.h>
#include <core/db/DbConnection.h>
#include <core/db/DbDialect.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>

#include <soci/soci.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// At one record every five minutes, 200,000 records reach back about 694 days, so the one-month
// range picks out a small part of the table.
constexpr int kRecords = 200000;
constexpr int kJobs = 8;
constexpr int kUsers = 5;
constexpr int kRuns = 9;
const char* const kActivities[] = {"UserOpenBatch", "UserLogon", "DocJoin", "BatchExported", "JobLinked"};
// Paired by index with kActivities, so both arrays must keep the same length and order; Fill takes
// an entry from each with i % 5.
const char* const kTypes[] = {"batch", "", "document", "batch", "job"};

// The id is 36 characters, the number zero-padded to twelve digits, and fits the 40-byte buffer
// with its terminator. Fill and MonthTwoJobs both build ids here, which is how the filter's jobs
// match the stored ones.
std::string JobId(int job) {
  char id[40];
  std::snprintf(id, sizeof id, "AAAAAAAA-0000-4000-8000-%012d", job);
  return id;
}

std::string BatchId(int job) {
  char id[40];
  std::snprintf(id, sizeof id, "BBBBBBBB-0000-4000-8000-%012d", job);
  return id;
}

// Jobs with one batch each, users, and one record every 5 minutes back from now, the
// activities, users and jobs in turn.
void Fill(varn_client& client) {
  DbLease lease = client.db();
  soci::session& sql = lease->sql();
  // One transaction spans all the inserts, sparing a commit per record. If an insert throws, the
  // transaction's destructor rolls everything back.
  soci::transaction transaction(sql);
  for (int j = 0; j < kJobs; ++j) {
    const std::string job = JobId(j), batch = BatchId(j), name = "Job " + std::to_string(j);
    sql << "INSERT INTO qmv_jobs (id_job, job_name) VALUES (:i, :n)", soci::use(job, "i"), soci::use(name, "n");
    sql << "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES (:b, :j, :n)", soci::use(batch, "b"),
        soci::use(job, "j"), soci::use(name, "n");
  }
  for (int u = 0; u < kUsers; ++u) {
    const std::string id = "USER-" + std::to_string(u), name = "user" + std::to_string(u);
    sql << "INSERT INTO qmv_users (id, name, type) VALUES (:i, :n, 'operator')", soci::use(id, "i"),
        soci::use(name, "n");
  }
  // The statement below binds these variables by reference: they must outlive it, and each pass of
  // the loop only assigns new values before executing again.
  std::tm date{};
  std::string user, activity, type, object, description = "bench record";
  soci::statement insert =
      (sql.prepare << "INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, "
                      "to_obj_id, to_obj_type) VALUES (:d, :u, :a, :t, 1, 0.5, :o, :k)",
       soci::use(date, "d"), soci::use(user, "u"), soci::use(activity, "a"), soci::use(description, "t"),
       soci::use(object, "o"), soci::use(type, "k"));
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < kRecords; ++i) {
    date = ToLocalTm(now - std::chrono::minutes(5) * i);
    user = "USER-" + std::to_string(i % kUsers);
    activity = kActivities[i % 5];
    type = kTypes[i % 5];
    // The job moves on after each run of five activities, so the pattern repeats every 40 records.
    // For i = 13 the record is 65 minutes old, belongs to USER-3, is a BatchExported of type
    // "batch", and points to BatchId(2).
    const int job = (i / 5) % kJobs;
    // Only batch and job records carry an object id; the "document" and empty types store an empty
    // string.
    object = type == "batch" ? BatchId(job) : type == "job" ? JobId(job) : "";
    insert.execute(true);
  }
  transaction.commit();
}

qmk_report_filter AllFilter() {
  qmk_report_filter filter;
  filter.now = NowLocalTm();
  return filter;
}

// Both bounds derive from the same filter.now, thirty days apart, a span in which Fill writes 288
// records a day.
qmk_report_filter MonthTwoJobs() {
  qmk_report_filter filter = AllFilter();
  filter.period = qmk_report_period::Range;
  filter.date_from = qmk_stats_day_start(filter.now, -60);
  filter.date_to = qmk_stats_day_start(filter.now, -30);
  filter.jobs = {false, {JobId(1), JobId(2)}};
  return filter;
}

// Ours: the screen's three statements through the recordset, every row read as the screen does.
long long RunOurs(varn_client& client, const qmk_report_filter& filter, qmk_report_granularity granularity) {
  long long rows = 0;
  const DbDialect dialect = client.db().dialect();
  // The limit of 71 is one more than the page's 70 rows. RunBare must pass the same arguments, or
  // the two timings no longer compare the same work.
  for (const auto& statement : {qmk_report_count(filter), qmk_report_select(filter, dialect, 1, true, 71, 0),
                                qmk_report_chart(filter, dialect, granularity)}) {
    qmk_recordset query(client);
    qmk_report_bind(query, statement);
    if (!query.do_select(statement.sql)) std::printf("failed: %s\n", query.last_error().c_str());
    // Each cell is fetched by column name and as text, so that lookup and conversion count in the
    // measured time.
    for (; !query.is_eof(); query.move_next(), ++rows)
      for (int c = 0; c < query.field_count(); ++c) (void)query.get_val_string(query.field_name(c));
  }
  return rows;
}

// Bare: the same texts with numbered markers, the same values bound through SOCI.
long long RunBare(soci::session& sql, const qmk_report_filter& filter, const DbDialect& dialect,
                  qmk_report_granularity granularity) {
  long long rows = 0;
  for (const auto& statement : {qmk_report_count(filter), qmk_report_select(filter, dialect, 1, true, 71, 0),
                                qmk_report_chart(filter, dialect, granularity)}) {
    std::string text;
    int marker = 0;
    // Each question mark becomes :p1, :p2 and so on, which relies on the statement text using that
    // character for markers only.
    for (char c : statement.sql) text += c == '?' ? ":p" + std::to_string(++marker) : std::string(1, c);
    // SOCI keeps references to the bound values, so this copy must live until the rowset has been
    // read.
    std::deque<qmk_report_value> values(statement.values.begin(), statement.values.end());
    soci::details::prepare_temp_type prepared = (sql.prepare << text);
    // Binding follows the order of the markers; the visit gives SOCI each value's concrete type.
    for (auto& value : values) std::visit([&](auto& v) { prepared, soci::use(v); }, value);
    soci::rowset<soci::row> result(prepared);
    for (const soci::row& row : result) {
      for (std::size_t c = 0; c < row.size(); ++c)
        if (row.get_indicator(c) != soci::i_null && row.get_properties(c).get_data_type() == soci::dt_string)
          (void)row.get<std::string>(c);
      ++rows;
    }
  }
  return rows;
}

void Measure(const char* engine, const DbSettings& settings, const std::string& folder) {
  varn_client client;
  if (!PrepareBenchClient(client, engine, settings, folder)) return;
  Fill(client);
  // A second connection to the same database, separate from the client's; it sees the records
  // because Fill has already committed them.
  DbConnection bare(settings);
  const DbDialect dialect = client.db().dialect();
  struct Report {
    const char* name;
    qmk_report_filter filter;
    qmk_report_granularity granularity;
  };
  for (const Report& report : {Report{"Todo (by day)", AllFilter(), qmk_report_granularity::Day},
                               Report{"one month, two jobs", MonthTwoJobs(), qmk_report_granularity::Month}}) {
    long long ours_rows = 0, bare_rows = 0;
    // The row counts come from the last run of each side; printed together, they show whether both
    // read the same amount.
    const double ours = MedianMs(kRuns, [&] { ours_rows = RunOurs(client, report.filter, report.granularity); });
    const double reference =
        MedianMs(kRuns, [&] { bare_rows = RunBare(bare.sql(), report.filter, dialect, report.granularity); });
    std::printf("%-11s %-20s report run %8.2f ms   bare SOCI %8.2f ms   (%lld rows read, %lld bare)\n", engine,
                report.name, ours, reference, ours_rows, bare_rows);
  }
}

}  // namespace

int main() {
  std::printf("Report builder over %d records: count, first page and chart query (median of %d runs)\n", kRecords,
              kRuns);
  RunOnSqlite(Measure);
  RunOnPostgres(Measure);
  return 0;
}
