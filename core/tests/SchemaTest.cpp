/*
 * Checks how a database gets its tables and how its version is judged, for the engines the suite
 * is instantiated with. A client connects first and then calls CheckQMVDatabaseVersion, which runs
 * or refuses the migrations; the tests read the outcome back through DbCatalog, SchemaUpdater and
 * plain counts. varn_schema_version carries the state: one row per applied migration, where a row
 * above the known versions marks a newer database. Tests that need a database without tables make
 * their own TestDatabase, the others use client_.
 */
#include "CoreTestDatabase.h"

#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/DbError.h>
#include <core/db/SchemaMigration.h>
#include <core/db/SchemaUpdater.h>
#include <core/db/qmk_recordset.h>

#include <thread>

namespace {

// One version row per migration (their numbers need not follow one another).
long long MigrationCount() { return static_cast<long long>(SchemaMigrations().size()); }

class SchemaTest : public EngineTest {
 protected:
  // Reads the first column by position, so a query needs no alias. A select without rows gives -1,
  // which no COUNT returns, so the caller's comparison fails as well.
  long long Count(const std::string& sql) {
    qmk_recordset rs(*client_);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return rs.is_eof() ? -1 : std::stoll(rs.get_val_string(rs.field_name(0)));
  }
};

TEST_P(SchemaTest, AnEmptyDatabaseGetsEveryTableAndView) {
  DbLease lease = client_->db();
  DbCatalog catalog(*lease);
  for (const char* table :
       {"qmv_users", "qmv_user_params", "qmv_params", "qmv_user_activity", "qmv_user_activity_view", "qmv_session_man",
        "qmv_machine_sessions", "qmv_acc_actions", "qmv_process_monitor", "qmv_jobs", "qmv_job_user_roles",
        "qmk_job_users_role_view", "qmv_batches_status", "qmv_doc_status", "qmv_doc_state_counters_byjobs",
        "qmv_doc_state_counters_bybatches", "qmv_notes_document", "qmv_notes_document_type", "varn_schema_version"}) {
    SCOPED_TRACE(table);
    EXPECT_FALSE(catalog.FindTable(table).empty());
  }
  SchemaUpdater updater(*lease);
  EXPECT_EQ(updater.CurrentVersion(), updater.KnownVersion());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM varn_schema_version"), MigrationCount());
}

TEST_P(SchemaTest, PreparingAgainChangesNothing) {
  auto second = NewClient();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM varn_schema_version"), MigrationCount());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_users WHERE type <> 'system'"), 1);
}

TEST_P(SchemaTest, ANewerDatabaseIsRefusedAndLeftUntouched) {
  // A database that a newer program created: only its version table is here.
  TestDatabase fresh(GetParam());
  auto client = std::make_unique<varn_client>();
  ASSERT_TRUE(client->ConnectQMVDatabase(fresh.settings()));
  DbLease db = client->db();
  // Connecting creates no tables, so the version table can be made by hand here, before the
  // version check runs.
  db.Execute("CREATE TABLE varn_schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied TIMESTAMP)");
  db.Execute("INSERT INTO varn_schema_version VALUES (9999, 'future', '2030-01-01 00:00:00')");
  std::string error, detail;
  EXPECT_FALSE(client->CheckQMVDatabaseVersion(error, detail));
  EXPECT_NE(error.find("newer than version"), std::string::npos) << error;
  EXPECT_NE(error.find("9999"), std::string::npos) << error;
  EXPECT_TRUE(DbCatalog(*db).FindTable("qmv_users").empty());
  EXPECT_TRUE(DbCatalog(*db).FindTable("qmv_params").empty());
}

TEST_P(SchemaTest, ANewerVersionOfAFilledDatabaseWritesNothing) {
  client_->db().Execute("INSERT INTO varn_schema_version VALUES (9999, 'future', '2030-01-01 00:00:00')");
  long long users = Count("SELECT COUNT(*) FROM qmv_users"), params = Count("SELECT COUNT(*) FROM qmv_params");
  auto client = NewClient(false);
  client->setup_options().admin_password.reset();
  std::string error, detail;
  EXPECT_FALSE(client->CheckQMVDatabaseVersion(error, detail));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_users"), users);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_params"), params);
  EXPECT_EQ(Count("SELECT MAX(version) FROM varn_schema_version"), 9999);
}

TEST_P(SchemaTest, AFailingMigrationLeavesThePreviousVersion) {
  std::vector<SchemaMigration> migrations = SchemaMigrations();
  // The first statement is valid and the second fails, so qmv_half_done shows whether the whole
  // migration is undone. If the last real migration were number 12, this one would be 13 and
  // CurrentVersion would have to stay at 12.
  migrations.push_back({migrations.back().version + 1,
                        "broken",
                        {"CREATE TABLE qmv_half_done (a INTEGER)", "INSERT INTO no_such_table VALUES (1)"}});
  DbLease lease = client_->db();
  SchemaUpdater updater(*lease, migrations);
  EXPECT_THROW(updater.Update(), DbError);
  EXPECT_EQ(updater.CurrentVersion(), migrations.back().version - 1);
  EXPECT_TRUE(DbCatalog(*client_->db()).FindTable("qmv_half_done").empty());

  // The updater was built before this edit, so the second Update can succeed only if it sees the
  // changed statements. The table can be created now only because the failed attempt left none
  // behind.
  migrations.back().statements = {"CREATE TABLE qmv_half_done (a INTEGER)"};
  EXPECT_NO_THROW(updater.Update());
  EXPECT_EQ(updater.CurrentVersion(), migrations.back().version);
  EXPECT_FALSE(DbCatalog(*client_->db()).FindTable("qmv_half_done").empty());
}

TEST_P(SchemaTest, ProgramsStartingTogetherMigrateOnceAndMakeOneAdministrator) {
  TestDatabase fresh(GetParam());
  constexpr int kPrograms = 4;
  // int rather than bool: a vector of bool packs its elements into shared words, so threads
  // writing neighbouring elements would race.
  std::vector<int> results(kPrograms, 0);
  std::vector<std::thread> programs;
  for (int i = 0; i < kPrograms; ++i) {
    // i is copied because the loop goes on changing it while the threads run; the rest is captured
    // by reference and outlives them through the joins below.
    programs.emplace_back([&, i] {
      varn_client client;
      client.setup_options().data_folder = fresh.folder();
      client.setup_options().admin_password = "together-secret";
      std::string error, detail;
      results[i] = client.ConnectQMVDatabase(fresh.settings()) && client.CheckQMVDatabaseVersion(error, detail);
      if (!results[i]) ADD_FAILURE() << error << client.last_error();
    });
  }
  for (auto& program : programs) program.join();
  EXPECT_EQ(results, std::vector<int>(kPrograms, 1));
  varn_client check;
  ASSERT_TRUE(check.ConnectQMVDatabase(fresh.settings()));
  qmk_recordset rs(check);
  ASSERT_TRUE(
      rs.do_select("SELECT (SELECT COUNT(*) FROM qmv_users WHERE type <> 'system') AS users, "
                   "(SELECT COUNT(*) FROM varn_schema_version) AS versions"));
  EXPECT_EQ(rs.get_val_string("users"), "1");
  EXPECT_EQ(rs.get_val_string("versions"), std::to_string(MigrationCount()));
}

CORE_INSTANTIATE_ENGINES(SchemaTest);

}  // namespace
