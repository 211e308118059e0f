// The activity log's readers over 200,000 records of one user, on each engine: the activity
// table's first page, a page 100,000 records down and the usage statistics grouped by week
// over the whole log ("Todos"), each beside the same statement run bare through SOCI (the
// difference is our overhead). SQLite runs on a temporary file; PostgreSQL on VARN_BENCH_PG
// (a connection string), in a schema of its own that is dropped afterwards.

#include "BenchDatabases.h"

#include "BenchTiming.h"

#include <webserver/admin/varn_UsrActivity_Table.h>
#include <webserver/reports/qmk_stats_period.h>

#include <core/client/varn_client.h>
#include <core/db/DbConnection.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/users/CoreSecrets.h>
#include <core/users/qmv_user.h>
#include <webui/WStandardItemModel.h>

#include <soci/soci.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 200000;
constexpr int kDeepRow = 100000;
constexpr int kRuns = 15;
const std::vector<std::string> kKinds = {"UserOpenBatch/batch", "UserOpenBatch/job", "UserLogon/", "DocJoin/document"};

// The records: one every 5 minutes back from now, four kinds in turn; every tenth shares the
// second of the one before it.
void Fill(varn_client& client, const std::string& user) {
  DbLease lease = client.db();
  soci::session& sql = lease->sql();
  soci::transaction transaction(sql);
  std::tm date{};
  std::string activity, type, description = "bench record";
  int code = 1;
  double seconds = 0.25;
  soci::statement insert =
      (sql.prepare << "INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, "
                      "to_obj_id, to_obj_type) VALUES (:d, :u, :a, :t, :c, :s, '', :k)",
       soci::use(date, "d"), soci::use(user, "u"), soci::use(activity, "a"), soci::use(description, "t"),
       soci::use(code, "c"), soci::use(seconds, "s"), soci::use(type, "k"));
  const auto now = std::chrono::system_clock::now();
  for (int i = 0; i < kRecords; ++i) {
    const int step = i - (i % 10 == 9 ? 1 : 0);
    date = ToLocalTm(now - std::chrono::minutes(5) * step);
    const auto kind = qmk_stats_split_kind(kKinds[static_cast<size_t>(i) % kKinds.size()]);
    activity = kind.first;
    type = kind.second;
    insert.execute(true);
  }
  transaction.commit();
}

// The page statement of the activity table, as the table runs it after the row `after`.
const char* kPageSql =
    "SELECT id, name, logdate, activity, Description, code, seconds, to_obj_type, to_obj_id FROM "
    "qmv_user_activity_view WHERE id_usr = :selected AND (logdate, id) < (:last_date, :last_id) ORDER BY logdate DESC, "
    "id DESC LIMIT 41";
const char* kFirstPageSql =
    "SELECT id, name, logdate, activity, Description, code, seconds, to_obj_type, to_obj_id FROM "
    "qmv_user_activity_view WHERE id_usr = :selected ORDER BY logdate DESC, id DESC LIMIT 41";

// Reads every row of a bare statement's result as the table reads them: texts and a date.
int ReadRows(soci::rowset<soci::row>& rows) {
  int count = 0;
  for (const soci::row& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      if (row.get_indicator(c) != soci::i_null && row.get_properties(c).get_data_type() == soci::dt_string)
        (void)row.get<std::string>(c);
    ++count;
  }
  return count;
}

void Print(const char* engine, const char* what, double ours, double bare) {
  std::printf("%-11s %-34s %9.3f ms   bare SOCI %9.3f ms   overhead %+7.3f ms\n", engine, what, ours, bare,
              ours - bare);
}

void RunAll(const char* engine, const DbSettings& settings, const std::string& data_folder) {
  varn_client client;
  if (!PrepareBenchClient(client, engine, settings, data_folder)) return;
  qmv_user user(client);
  user.create_user("bench", "bench@example.org", "", "bench-password", "operator", 1);
  Fill(client, user.id());
  if (settings.engine == DbEngine::PostgreSQL) client.db()->sql() << "ANALYZE qmv_user_activity";

  varn_UsrActivity_Table table;
  table.set_client(&client);
  const double first = MedianMs(kRuns, [&] { table.Populate(user.id(), "", ""); });
  const double first_bare = MedianMs(kRuns, [&] {
    DbLease lease = client.db();
    std::string id = user.id();
    soci::rowset<soci::row> rows = (lease->sql().prepare << kFirstPageSql, soci::use(id, "selected"));
    ReadRows(rows);
  });
  Print(engine, "activity table, first page", first, first_bare);

  // Down to row 100,000, then one page at a time from there.
  table.Populate(user.id(), "", "");
  while (table.model->rowCount() < kDeepRow) table.AddOnePage();
  const double deep = MedianMs(kRuns, [&] { table.AddOnePage(); });
  // The bare statement after the same row the table reached at the start of those runs.
  std::tm last_date{};
  long long last_id = 0;
  {
    qmk_recordset rs(client);
    rs.add_param_id("u", user.id());
    rs.add_param("offset", static_cast<long long>(kDeepRow - 1));
    rs.do_select(
        "SELECT id, logdate FROM qmv_user_activity WHERE id_usr = :u ORDER BY logdate DESC, id DESC LIMIT 1 "
        "OFFSET :offset");
    last_date = rs.get_val_date("logdate").value_or(std::tm{});
    last_id = std::stoll(rs.get_val_string("id"));
  }
  const double deep_bare = MedianMs(kRuns, [&] {
    DbLease lease = client.db();
    std::string id = user.id();
    soci::rowset<soci::row> rows = (lease->sql().prepare << kPageSql, soci::use(id, "selected"),
                                    soci::use(last_date, "last_date"), soci::use(last_id, "last_id"));
    ReadRows(rows);
  });
  Print(engine, "activity table, page 100,000 down", deep, deep_bare);

  const qmk_stats_statement statement = qmk_stats_grouping(client.db().dialect(), kKinds, kStatsWeek, false, {});
  int groups = 0;
  const double stats = MedianMs(kRuns, [&] {
    qmk_recordset rs(client);
    for (const auto& [name, value] : statement.texts) rs.add_param(name, value);
    rs.do_select(statement.sql);
    for (groups = 0; !rs.is_eof(); rs.move_next(), ++groups) {
      (void)rs.get_val_string("activity");
      (void)rs.get_val_string("kind_type");
      (void)rs.get_val_string("slot");
      (void)rs.get_val_string("items");
    }
  });
  const double stats_bare = MedianMs(kRuns, [&] {
    DbLease bare = client.db();
    const auto& v = statement.texts;  // the four kinds' activity and type, in order
    soci::rowset<soci::row> rows =
        (bare->sql().prepare << statement.sql, soci::use(v[0].second, v[0].first), soci::use(v[1].second, v[1].first),
         soci::use(v[2].second, v[2].first), soci::use(v[3].second, v[3].first), soci::use(v[4].second, v[4].first),
         soci::use(v[5].second, v[5].first), soci::use(v[6].second, v[6].first), soci::use(v[7].second, v[7].first));
    ReadRows(rows);
  });
  char label[64];
  std::snprintf(label, sizeof label, "statistics by week, all (%d rows)", groups);
  Print(engine, label, stats, stats_bare);
}

}  // namespace

int main() {
  std::printf("Activity log readers over %d records (median of %d runs)\n", kRecords, kRuns);
  RunOnSqlite(RunAll);
  RunOnPostgres(RunAll);
  return 0;
}
