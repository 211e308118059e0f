#include "CoreTestDatabase.h"

#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/DbDialect.h>
#include <core/db/DbError.h>
#include <core/db/DbTransaction.h>
#include <core/db/SchemaMigration.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/log/CoreLog.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace {

// Texts that must pass through every text parameter unchanged.
std::vector<std::string> HostileTexts() {
  return {"it's",    "'; DROP TABLE qmv_users; --", "\" OR 1=1 --", "a?b:c", ":name", "100%_\\",
          "Ñandú ☃", std::string(200000, 'x')};
}

class DbLayerTest : public EngineTest {
 protected:
  DbLease db() { return client_->db(); }

  std::string SelectOne(const std::string& expression, const std::string& date) {
    qmk_recordset rs(*client_);
    if (!date.empty()) rs.add_param("d", date);
    EXPECT_TRUE(rs.do_select("SELECT " + expression + " AS v")) << rs.last_error();
    return rs.get_val_string("v");
  }
};

}  // namespace

TEST_P(DbLayerTest, SystemParametersKeepEveryTextAsGiven) {
  qmk_db helper(*client_);
  int n = 0;
  for (const auto& text : HostileTexts()) {
    SCOPED_TRACE(text.substr(0, 40));
    std::string name = "test." + text.substr(0, 30) + std::to_string(n++);
    ASSERT_TRUE(helper.qmv_sys_set_param(name, text));
    std::string read;
    EXPECT_TRUE(helper.qmv_sys_get_param(name, read, "default"));
    EXPECT_EQ(read, text);
  }
  std::string missing;
  EXPECT_FALSE(helper.qmv_sys_get_param("no such parameter", missing, "fallback"));
  EXPECT_EQ(missing, "fallback");
  EXPECT_TRUE(helper.qmv_sys_set_param("qmv_ui_main_title", "A"));
  EXPECT_TRUE(helper.qmv_sys_set_param("qmv_ui_main_title", "B"));
  helper.qmv_sys_get_param("qmv_ui_main_title", missing, "");
  EXPECT_EQ(missing, "B");
}

// Pages keep the parameters they read; one written through the system is read afresh at
// once on every connection, and a value read inside a transaction that is rolled back is
// not kept.
TEST_P(DbLayerTest, AParameterWrittenThroughTheSystemIsReadAtOnceAndARolledBackOneNever) {
  auto other = NewClient(false);
  auto read = [](varn_client& client) {
    std::string value;
    return qmk_db(client).qmv_sys_get_param("kept.title", value, "none") ? value : "absent " + value;
  };
  EXPECT_EQ(read(*other), "absent none");
  ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("kept.title", "Norte"));
  EXPECT_EQ(read(*other), "Norte");
  EXPECT_EQ(read(*client_), "Norte");
  ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("kept.title", "Sur"));
  EXPECT_EQ(read(*other), "Sur");
  {
    DbTransaction transaction(db());
    ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("kept.title", "Deshecho"));
    EXPECT_EQ(read(*client_), "Deshecho");
  }
  EXPECT_EQ(read(*client_), "Sur");
  EXPECT_EQ(read(*other), "Sur");
}

TEST_P(DbLayerTest, TheSchemaVersionParameterBelongsToTheCore) {
  qmk_db helper(*client_);
  EXPECT_FALSE(helper.qmv_sys_set_param("qmv_system_database_version", "999"));
  std::string reason;
  EXPECT_FALSE(helper.qmv_sys_set_param("qmv_system_database_version", "999", reason));
  EXPECT_EQ(reason, "The system parameter qmv_system_database_version is read-only");
  EXPECT_TRUE(helper.qmv_sys_set_param("qmv_mainurl", "http://x", reason));
  EXPECT_EQ(reason, "");
  std::string version;
  helper.qmv_sys_get_param("qmv_system_database_version", version, "");
  EXPECT_EQ(version, std::to_string(SchemaMigrations().back().version));
}

TEST_P(DbLayerTest, RecordsetBindsNamedAndPositionalParameters) {
  qmk_recordset rs(*client_);
  rs.add_param("b", "second");
  rs.add_param("a", "first");
  ASSERT_TRUE(rs.do_select("SELECT :a AS one, :b AS two"));
  EXPECT_EQ(rs.get_val_string("one"), "first");
  EXPECT_EQ(rs.get_val_string("TWO"), "second");

  rs.add_param("ignored", "x");
  rs.add_param("ignored", 42);
  ASSERT_TRUE(rs.do_select("SELECT '?' AS q, ? AS v, ? AS n"));
  EXPECT_EQ(rs.get_val_string("q"), "?");
  EXPECT_EQ(rs.get_val_string("v"), "x");
  EXPECT_EQ(rs.get_val_string("n"), "42");
  EXPECT_EQ(rs.get_value("missing"), std::nullopt);
}

TEST_P(DbLayerTest, RecordsetReadsWholeNumbersWithAFallback) {
  qmk_recordset rs(*client_);
  ASSERT_TRUE(
      rs.do_select("SELECT 42 AS n, -7 AS neg, NULL AS empty, 'abc' AS word, 3.75 AS dec, "
                   "9000000000 AS big, '12x' AS lead"))
      << rs.last_error();
  const struct {
    const char* column;
    long long expected;
  } cases[] = {{"n", 42},  {"NEG", -7},           {"empty", 0}, {"word", 0},
               {"dec", 3}, {"big", 9000000000LL}, {"lead", 12}, {"missing", 0}};
  for (const auto& c : cases) EXPECT_EQ(rs.get_val_int(c.column), c.expected) << c.column;
  EXPECT_EQ(rs.get_val_int("empty", -1), -1);
  EXPECT_EQ(rs.get_val_int("word", -1), -1);
}

TEST_P(DbLayerTest, RecordsetWalksRowsAndReportsFailures) {
  qmk_db helper(*client_);
  for (const char* name : {"walk.a", "walk.b", "walk.c"}) helper.qmv_sys_set_param(name, name);
  qmk_recordset rs(*client_);
  rs.add_param("p", "walk.%");
  ASSERT_TRUE(rs.do_select("SELECT property, value FROM qmv_params WHERE property LIKE :p ORDER BY property"));
  std::vector<std::string> seen;
  for (; !rs.is_eof(); rs.move_next()) seen.push_back(rs.get_val_string("value"));
  EXPECT_EQ(seen, (std::vector<std::string>{"walk.a", "walk.b", "walk.c"}));

  EXPECT_FALSE(rs.do_select("SELECT nothing FROM no_such_table"));
  EXPECT_FALSE(rs.last_error().empty());
  EXPECT_TRUE(rs.is_eof());
  EXPECT_EQ(rs.do_execute("UPDATE no_such_table SET a = 1"), -1);
}

TEST_P(DbLayerTest, HostileTextsMatchOnlyThemselves) {
  qmk_db helper(*client_);
  for (const auto& text : HostileTexts())
    helper.qmv_sys_set_param("hostile." + std::to_string(text.size()) + text.substr(0, 5), text);
  for (const auto& text : HostileTexts()) {
    SCOPED_TRACE(text.substr(0, 40));
    qmk_recordset rs(*client_);
    rs.add_param("v", text);
    ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_params WHERE value = :v"));
    EXPECT_EQ(rs.get_val_string("n"), "1");
  }
  EXPECT_TRUE(DbCatalog(*db()).FindTable("qmv_users").size());
}

TEST_P(DbLayerTest, DatePartsAndArithmeticAgreeOnBothEngines) {
  DbLease lease = db();
  const DbDialect& d = lease.dialect();
  using P = DbDialect::Part;
  using U = DbDialect::Unit;
  struct Case {
    std::string expression;
    std::string date;
    std::string expected;
  };
  // 1 January 2026 is a Thursday; weeks start on Monday and week 1 holds 1 January.
  const std::vector<Case> cases = {
      {d.DatePart(P::Year, ":d"), "2026-01-01 10:20:30", "2026"},
      {d.DatePart(P::Month, ":d"), "2026-03-01 10:20:30", "3"},
      {d.DatePart(P::Day, ":d"), "2026-03-07 10:20:30", "7"},
      {d.DatePart(P::Hour, ":d"), "2026-01-01 10:20:30", "10"},
      {d.DatePart(P::Minute, ":d"), "2026-01-01 10:20:30", "20"},
      {d.DatePart(P::Weekday, ":d"), "2026-01-01 10:20:30", "4"},
      {d.DatePart(P::Weekday, ":d"), "2026-01-04 00:00:00", "7"},
      {d.DatePart(P::Weekday, ":d"), "2026-01-05 00:00:00", "1"},
      {d.DatePart(P::Week, ":d"), "2026-01-04 23:59:59", "1"},
      {d.DatePart(P::Week, ":d"), "2026-01-05 00:00:00", "2"},
      {d.DatePart(P::Week, ":d"), "2026-12-31 12:00:00", "53"},
      {d.DatePart(P::Week, ":d"), "2024-01-01 12:00:00", "1"},
      {d.DatePart(P::Week, ":d"), "2024-01-08 12:00:00", "2"},
      {d.DatePart(P::DayOfYear, ":d"), "2024-12-31 12:00:00", "366"},
      {d.AddInterval(":d", U::Day, "1"), "2026-01-31 10:20:30", "2026-02-01 10:20:30"},
      {d.AddInterval(":d", U::Day, "-31"), "2026-01-31 10:20:30", "2025-12-31 10:20:30"},
      {d.AddInterval(":d", U::Hour, "24"), "2026-01-01 10:20:30", "2026-01-02 10:20:30"},
      {d.AddInterval(":d", U::Week, "2"), "2026-01-01 10:20:30", "2026-01-15 10:20:30"},
      {d.AddInterval(":d", U::Month, "-1"), "2026-03-15 00:00:00", "2026-02-15 00:00:00"},
      {d.AddInterval(":d", U::Year, "1"), "2026-03-15 00:00:00", "2027-03-15 00:00:00"},
      // Month ends clamp to the target month's last day, as in T-SQL.
      {d.AddInterval(":d", U::Month, "1"), "2026-01-31 10:20:30", "2026-02-28 10:20:30"},
      {d.AddInterval(":d", U::Month, "1"), "2024-01-31 23:59:59", "2024-02-29 23:59:59"},
      {d.AddInterval(":d", U::Month, "-13"), "2026-03-31 00:00:00", "2025-02-28 00:00:00"},
      {d.AddInterval(":d", U::Year, "1"), "2024-02-29 08:00:00", "2025-02-28 08:00:00"},
      {d.AddInterval(":d", U::Month, "12"), "2026-12-31 00:00:00", "2027-12-31 00:00:00"},
      // A week's Monday, across a month's and a year's end; a Monday and a Sunday keep their week.
      {d.WeekStart(":d"), "2026-01-01 10:20:30", "2025-12-29"},
      {d.WeekStart(":d"), "2026-01-05 00:00:00", "2026-01-05"},
      {d.WeekStart(":d"), "2026-01-04 23:59:59", "2025-12-29"},
      {d.WeekStart(":d"), "2026-04-02 08:00:00", "2026-03-30"},
      {d.MonthStart(":d"), "2026-03-31 23:59:59", "2026-03-01"},
      {d.MonthStart(":d"), "2024-02-29 00:00:00", "2024-02-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression + " on " + c.date);
    EXPECT_EQ(SelectOne(c.expression, c.date), c.expected);
  }
  EXPECT_EQ(SelectOne(d.DateOf(":d"), "2026-05-06 07:08:09").substr(0, 10), "2026-05-06");
  std::string now = SelectOne(d.Now(), "");
  EXPECT_EQ(now.size(), 19u) << now;
}

TEST_P(DbLayerTest, CaseInsensitiveLikeTreatsWildcardsInTheTextLiterally) {
  qmk_db helper(*client_);
  helper.qmv_sys_set_param("like.1", "Hello World");
  helper.qmv_sys_set_param("like.2", "100% sure");
  helper.qmv_sys_set_param("like.3", "1000 sure");
  helper.qmv_sys_set_param("like.4", "a_b");
  helper.qmv_sys_set_param("like.5", "axb");
  struct Case {
    std::string search;
    std::string expected;
  };
  const std::vector<Case> cases = {{"WORLD", "like.1"}, {"0%", "like.2"}, {"a_b", "like.4"}, {"nothing", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    qmk_recordset rs(*client_);
    rs.add_param("p", DbDialect::LikeContains(c.search));
    ASSERT_TRUE(rs.do_select("SELECT property FROM qmv_params WHERE property LIKE 'like.%' AND " +
                             db().dialect().ILike("value", ":p") + " ORDER BY property"));
    std::string found;
    for (; !rs.is_eof(); rs.move_next()) found += rs.get_val_string("property");
    EXPECT_EQ(found, c.expected);
  }
}

TEST_P(DbLayerTest, GeneratedIdsComeBackThroughReturning) {
  qmk_recordset rs(*client_);
  long long previous = 0;
  for (int i = 0; i < 3; ++i) {
    rs.add_param("item", "1-2;3-4");
    ASSERT_TRUE(rs.do_select("INSERT INTO qmv_process_monitor (item, operdate) VALUES (:item, " + db().dialect().Now() +
                             ") RETURNING id"))
        << rs.last_error();
    long long id = std::stoll(rs.get_val_string("id"));
    EXPECT_GT(id, previous);
    previous = id;
    rs.close();
  }
  rs.add_param("i", "1-2;3-4");
  EXPECT_EQ(rs.do_execute("DELETE FROM qmv_process_monitor WHERE item = :i"), 3);
}

TEST_P(DbLayerTest, TransactionsRollBackUnlessCommitted) {
  qmk_db helper(*client_);
  {
    DbTransaction transaction(db());
    helper.qmv_sys_set_param("tx.dropped", "1");
  }
  {
    DbTransaction transaction(db());
    helper.qmv_sys_set_param("tx.kept", "1");
    transaction.Commit();
  }
  std::string value;
  EXPECT_FALSE(helper.qmv_sys_get_param("tx.dropped", value, ""));
  EXPECT_TRUE(helper.qmv_sys_get_param("tx.kept", value, ""));
}

TEST_P(DbLayerTest, IdentifiersFromConfigurationAreCheckedAgainstTheSchema) {
  DbLease lease = db();
  DbCatalog catalog(*lease);
  EXPECT_NO_THROW(catalog.CheckedTable("QMV_USERS"));
  EXPECT_NO_THROW(catalog.CheckedColumn("qmv_user_activity", "description"));
  EXPECT_NO_THROW(catalog.CheckedTable("qmv_user_activity_view"));
  for (const char* bad :
       {"qmv_users; DROP TABLE qmv_params", "qmv_users--", "\"qmv_users\"", "", "no_such_table", "1qmv"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(catalog.CheckedTable(bad), DbError);
    EXPECT_THROW(catalog.CheckedColumn("qmv_users", bad), DbError);
  }
  qmk_db helper(*client_);
  helper.qmv_sys_set_param("lookup", "found");
  std::string value;
  EXPECT_TRUE(helper.rs_get_table_field_value("qmv_params", "value", "property", "lookup", value));
  EXPECT_EQ(value, "found");
  EXPECT_TRUE(helper.rs_field_value_exist("qmv_params", "property", "lookup"));
  EXPECT_FALSE(helper.rs_field_value_exist("qmv_params", "property", "' OR '1'='1"));
  EXPECT_FALSE(helper.rs_field_value_exist("qmv_params; DELETE FROM qmv_params", "property", "lookup"));
  EXPECT_FALSE(helper.rs_field_value_exist("qmv_params", "property = property OR 1", "x"));
  EXPECT_TRUE(helper.rs_field_value_exist("qmv_params", "property", "lookup"));
}

CORE_INSTANTIATE_ENGINES(DbLayerTest);

#ifdef CORE_TEST_POSTGRES

// Every way libpq writes a connection reaches the test run's server: the URI as given, without
// its query part, and the key=value text libpq reads from it.
TEST(DbPostgresText, AnyLibpqConnectionTextConnects) {
  const std::optional<std::string> given = TestDatabase::PostgresConnection();
  ASSERT_TRUE(given);
  const std::string bare = given->substr(0, given->find('?'));
  for (const std::string& text : {*given, bare, PostgresConnectText(bare)}) {
    SCOPED_TRACE(text);
    varn_client client;
    EXPECT_TRUE(client.ConnectQMVDatabase(DbSettingsFromText(text))) << client.last_error();
    EXPECT_TRUE(client.IsQMVConnected());
  }
}

#else

// A guarded call that fails tells why in the words of its error, and a database error's
// bound values (a password, a whole text) never reach the reason; a good call leaves none.
TEST(CoreGuardReason, AFailedCallNamesItsReasonAndAGoodOneNone) {
  struct Case {
    const char* label;
    std::function<int()> body;
    int result;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"good", [] { return 1; }, 1, ""},
      {"error", []() -> int { throw std::runtime_error("The file tree.7.xml cannot be written"); }, 0,
       "The file tree.7.xml cannot be written"},
      {"database", []() -> int { throw soci::soci_error("disk I/O error"); }, 0, "disk I/O error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string reason = "stale";
    EXPECT_EQ(CoreGuard("test", reason, c.body), c.result);
    EXPECT_EQ(reason, c.reason);
  }
  std::string reason;
  TestDatabase database(DbEngine::SQLite);
  DbConnection db(database.settings());
  const std::string secret = "Secret-Pass-1";
  EXPECT_EQ(CoreGuard("test", reason,
                      [&] {
                        db.sql() << "INSERT INTO no_such_table (a) VALUES (:a)", soci::use(secret);
                        return 1;
                      }),
            0);
  EXPECT_NE(reason.find("no_such_table"), std::string::npos) << reason;
  EXPECT_EQ(reason.find(secret), std::string::npos) << reason;
}

TEST(DbIds, CompareIgnoresBracesAndCaseOfGuids) {
  struct Case {
    std::string a, b;
    int same;
  };
  const std::vector<Case> cases = {
      {"{0a1b2c3d-0000-4000-8000-00000000abcd}", "0A1B2C3D-0000-4000-8000-00000000ABCD", 1},
      {" 0a1b2c3d-0000-4000-8000-00000000abcd ", "{0A1B2C3D-0000-4000-8000-00000000ABCD}", 1},
      {"0A1B2C3D-0000-4000-8000-00000000ABCD", "0A1B2C3D-0000-4000-8000-00000000ABCE", 0},
      {"Job\\Batch", "job\\batch", 0},
      {"{Job}", "Job", 1},
      {"", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(varn_compare_ids(c.a, c.b), c.same);
  }
}

TEST(DbConnectionFailures, UnreachableDatabasesGiveAClearError) {
  struct Case {
    std::string connection;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"postgresql://nobody@127.0.0.1:1/none?connect_timeout=2", "Cannot open the database (PostgreSQL postgresql://"},
      {"postgresql://nobody:secret@127.0.0.1:1/none?connect_timeout=2", "nobody:***@"},
      {"/proc/no-such-folder/varn.db", "Cannot open the database (SQLite /proc/no-such-folder/varn.db)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    varn_client client;
    EXPECT_FALSE(client.ConnectQMVDatabase(DbSettingsFromText(c.connection)));
    EXPECT_FALSE(client.IsQMVConnected());
    EXPECT_NE(client.last_error().find(c.expected), std::string::npos) << client.last_error();
    EXPECT_EQ(client.last_error().find("secret"), std::string::npos);
    std::string error, detail;
    EXPECT_FALSE(client.CheckQMVDatabaseVersion(error, detail));
    EXPECT_NE(error.find("not connected"), std::string::npos) << error;
  }
}

TEST(DbSqliteFile, FolderAndFileNamesMayHoldBlanks) {
  TestDatabase database(DbEngine::SQLite);
  DbSettings settings = database.settings();
  settings.sqlite_path = database.folder() + "/with blanks/the data.db";
  varn_client client;
  ASSERT_TRUE(client.ConnectQMVDatabase(settings)) << client.last_error();
  std::string error, detail;
  client.setup_options().admin_password = "blank-secret";
  client.setup_options().data_folder = database.folder();
  EXPECT_TRUE(client.CheckQMVDatabaseVersion(error, detail)) << error;
  EXPECT_TRUE(std::filesystem::exists(settings.sqlite_path));
}

TEST(DbSqliteFile, ANewFileIsInWalModeAgainWhenMadeAfreshAndMemoryStatisticsAreOff) {
  TestDatabase database(DbEngine::SQLite);
  DbSettings settings = database.settings();
  settings.sqlite_path = database.folder() + "/journal.db";
  auto journalMode = [&] {
    DbConnection connection(settings);
    std::string mode;
    connection.sql() << "PRAGMA journal_mode", soci::into(mode);
    return mode;
  };
  EXPECT_EQ(journalMode(), "wal");
  EXPECT_EQ(journalMode(), "wal");
  // Removed and made again under the same name: the new file is switched too.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(settings.sqlite_path + suffix);
  EXPECT_EQ(journalMode(), "wal");
  // With the statistics off SQLite counts no memory at all.
  sqlite3_int64 used = -1, highest = -1;
  ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0), SQLITE_OK);
  EXPECT_EQ(used, 0);
}

TEST(DbSettingsText, ChoosesTheEngineFromTheText) {
  EXPECT_EQ(DbSettingsFromText("postgresql://u@h/d").engine, DbEngine::PostgreSQL);
  EXPECT_EQ(DbSettingsFromText("host=h dbname=d").engine, DbEngine::PostgreSQL);
  EXPECT_EQ(DbSettingsFromText("/var/lib/varn/varn.db").engine, DbEngine::SQLite);
  struct Case {
    std::string text;
    std::string described;
  };
  const std::vector<Case> cases = {
      {"host=h password=secret dbname=d", "PostgreSQL password=*** dbname=d host=h"},
      {"host=db user=varn password = s3cret dbname=varn", "PostgreSQL user=varn password=*** dbname=varn host=db"},
      {"host=db password='my s3cret' dbname='my db'", "PostgreSQL password=*** dbname='my db' host=db"},
      {"postgresql://u:s3cret@h/d?sslmode=require&password=s3cret",
       "PostgreSQL postgresql://u:***@h/d?sslmode=require&password=***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DbSettingsFromText(c.text).Describe(), c.described);
  }
}

// The text the connection is opened with is libpq's reading of the one given, a URI's path
// its database whether a query part follows or not.
TEST(DbSettingsText, TheConnectTextIsLibpqsReadingOfTheGivenText) {
  const std::vector<std::pair<std::string, std::string> > cases = {
      {"postgresql://postgres@127.0.0.1:5433/varn", "user=postgres dbname=varn host=127.0.0.1 port=5433"},
      {"postgresql://u:s3cret@h/d?sslmode=require", "user=u password=s3cret dbname=d host=h sslmode=require"},
      {"host=db dbname='my db'", "dbname='my db' host=db"},
  };
  for (const auto& [text, opened] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PostgresConnectText(text), opened);
  }
}

#endif
