// The job pages of document types and master keys at size: the document types list of a job
// with 10,000 types (the page's statement read as the page reads it: 200 rows taken with their
// texts, every record counted) beside the same rows' ids fetched bare through SOCI; and the
// master key list of 10,000 keys (the page's filter and search rules applied to each key,
// the shown rows' texts made) beside the bare walk of the key map. SQLite, and PostgreSQL
// with VARN_BENCH_PG. Median of 15; the page's widgets are not part of the figures.
#include "BenchDatabases.h"
#include "BenchTiming.h"

#include <webserver/doctypes/qmk_doctypes_query.h>
#include <webserver/doctypes/qmk_masterkeys_rules.h>

#include <core/db/DbConnection.h>
#include <core/db/DbDialect.h>
#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>

#include <soci/soci.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kTypes = 10000;
constexpr int kKeys = 10000;
constexpr int kRuns = 15;
constexpr const char* kJob = "AAAAAAAA-0000-4000-8000-000000000001";

void Fill(varn_client& client) {
  qmk_recordset rs(client);
  rs.add_param("job", std::string(kJob));
  rs.add_param("count", kTypes);
  rs.do_execute(
      "INSERT INTO qmv_jobtypes (id_type, id_job, name, version, uses, status, editstatus, created, updated) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) "
      "SELECT 'T' || i, :job, 'Tipo ' || i, 1, i % 7, 'configured', 0, '2026-01-01 00:00:00', '2026-01-01 00:00:00' "
      "FROM n");
}

void TypesList(const char* engine, varn_client& client) {
  DbLease lease = client.db();
  const qmk_doctypes_statement list = qmk_doctypes_list(lease.dialect(), kJob, kDoctypesAnyUser, "");
  long long seen = 0;
  const double page = MedianMs(kRuns, [&] {
    std::vector<qmk_doctypes_row> rows;
    seen += qmk_doctypes_read(lease, list, 200, [&](const qmk_doctypes_row& row) { rows.push_back(row); }).records;
  });
  // The bare reference: the same rows in the same order, one column fetched into a string.
  const std::string job = kJob;
  const double bare = MedianMs(kRuns, [&] {
    std::string id;
    soci::statement statement = (lease.sql().prepare << "SELECT id_type FROM qmv_jobtypes WHERE id_job = :job "
                                                        "ORDER BY created DESC, id_type",
                                 soci::use(job), soci::into(id));
    statement.execute();
    while (statement.fetch()) ++seen;
  });
  std::printf("%-11s document types, %d of a job: page %.1f ms, bare query of the ids %.1f ms (%lld)\n", engine, kTypes,
              page, bare, seen);
}

void KeyList() {
  std::map<std::string, std::map<std::string, int>> keys;
  for (int k = 0; k < kKeys; ++k)
    for (int t = 0; t <= k % 4; ++t) keys["Clave-" + std::to_string(k)]["T" + std::to_string(t)] = t;
  long long listed = 0;
  for (const auto& [text, mode, search] : {std::tuple{"all keys", -1, ""}, std::tuple{"3 types or more", 3, ""},
                                           std::tuple{"search \"ve-99\"", -1, "ve-99"}}) {
    const double page = MedianMs(kRuns, [&] {
      std::vector<std::pair<std::string, std::string>> rows;
      for (const auto& [key, types] : keys) {
        const int count = static_cast<int>(types.size());
        if (!qmk_masterkeys_found(key, search) || !qmk_masterkeys_listed(mode, count)) continue;
        rows.emplace_back(key, std::to_string(count));
      }
      listed += static_cast<long long>(rows.size());
    });
    const double bare = MedianMs(kRuns, [&] {
      for (const auto& entry : keys) listed += static_cast<long long>(entry.second.size());
    });
    std::printf("master keys, %d (%s): page rules %.2f ms, bare walk %.2f ms (%lld)\n", kKeys, text, page, bare,
                listed);
  }
}

}  // namespace

int main() {
  auto run = [](const char* engine, const DbSettings& settings, const std::string& folder) {
    varn_client client;
    if (!PrepareBenchClient(client, engine, settings, folder)) return;
    Fill(client);
    TypesList(engine, client);
  };
  RunOnSqlite(run);
  RunOnPostgres(run);
  KeyList();
  return 0;
}
