// The database link's statements on real outside databases: an SQLite file the test makes, a
// schema of the PostgreSQL fixture, and the same PostgreSQL through unixODBC's driver.

#include <webserver/fields/qmv_xdblink.h>
#include <webserver/fields/qmv_xdblink_records.h>

#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/db/OutsideDb.h>
#include <core/db/qmk_db.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

namespace {

// Adds a random number below 1000000000, so that runs sharing a server or a temporary folder are
// unlikely to meet under one name.
std::string RandomName(const char* prefix) {
  std::random_device seed;
  return prefix + std::to_string(seed() % 1000000000u);
}

// Gives nothing when the variable is unset or empty, and also when the file cannot be read or its
// first line is empty. SetUp looks at the variable again to tell these cases apart.
std::optional<std::string> PostgresUri() {
  const char* file = std::getenv("VARN_TEST_PG_CONNECTION_FILE");
  if (!file || !*file) return std::nullopt;
  std::ifstream in(file);
  std::string uri;
  if (!std::getline(in, uri) || uri.empty()) return std::nullopt;
  return uri;
}

// The fixture's server as a unixODBC driver string (Debian's odbc-postgresql).
std::string OdbcConnection(const std::string& uri) {
  std::smatch port;
  // Takes the digits between a colon and a slash, so a URI with ":5433/" gives port 5433. The URI
  // must name its port, as there is no default here.
  std::regex_search(uri, port, std::regex(R"(:(\d+)/)"));
  return "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + port[1].str() +
         ";Database=varn_test;Uid=varn_test;Pwd=varn_test";
}

// The outside table "proveedores": NIF, Entity (integer), Nombre_Completo (a 15-character
// name), Ciudad and Notas, with three rows, two of them of NIF "B2".
class XdbRecordsTest : public ::testing::TestWithParam<std::string> {
 protected:
  // Each test gets a database area of its own: a temporary folder with an SQLite file, or a new
  // schema on the PostgreSQL server. From there on the engines share the same table, rows and
  // link, so the tests need no branches by engine.
  void SetUp() override {
    const std::string engine = GetParam();
    std::string dsn;
    if (engine == "sqlite") {
      folder_ = std::filesystem::temp_directory_path() / RandomName("varn-xdb-");
      std::filesystem::create_directories(folder_);
      const std::string file = (folder_ / "erp.db").string();
      // Puts an empty file in place before it is opened; SQLite takes it as an empty database.
      std::ofstream(file).close();
      dsn = "sqlite:" + file;
    } else {
      std::optional<std::string> uri = PostgresUri();
      if (!uri) {
        // A variable that is set but leads to no URI is a broken setup and fails the test, while
        // an unset one just skips it.
        if (std::getenv("VARN_TEST_PG_CONNECTION_FILE")) FAIL() << "the PostgreSQL fixture wrote no connection file";
        GTEST_SKIP() << "no PostgreSQL configured (VARN_TEST_PG_CONNECTION_FILE)";
      }
      schema_ = RandomName("xdb_");
      dsn = engine == "odbc" ? "odbc:" + OdbcConnection(*uri) : "postgresql:" + *uri;
      // The schema is created and dropped over the direct PostgreSQL connection, even when the
      // test itself goes through ODBC.
      admin_dsn_ = "postgresql:" + *uri;
      Admin("CREATE SCHEMA " + schema_);
    }
    std::string error;
    db_ = OutsideDb::Open(dsn, error);
    ASSERT_TRUE(db_) << error;
    const std::string table = OutsideDb::TableReference(schema_, "proveedores");
    // The unique key spans three columns: it admits the two "B2" rows, which differ in city, and
    // refuses a second (B1, 7, Madrid), which the rejected insert relies on.
    db_->Execute("CREATE TABLE " + table +
                     " (NIF VARCHAR(20) NOT NULL, Entity INTEGER, Nombre_Completo VARCHAR(60), Ciudad VARCHAR(40), "
                     "Notas VARCHAR(40), UNIQUE (NIF, Entity, Ciudad))",
                 {});
    // The tests count on these four rows: two match "B2" with entity 7, and "B1" appears once for
    // entity 7 and once for 8.
    db_->Execute("INSERT INTO " + table +
                     " VALUES ('B1', 7, 'ACME Suministros', 'Madrid', NULL), ('B2', 7, 'Globex', 'Bilbao', 'x'), "
                     "('B2', 7, 'Globex', 'Vigo', 'y'), ('B1', 8, 'Otra entidad', 'Cádiz', NULL)",
                 {});
    job_.db_links = {{"Proveedores", "", "erp", schema_, "proveedores", {{"batch_entity", "LookupKey", "Entity"}}}};
    job_.AddUserField("NIF", varn_user_field_info::type_text)->dblink_roles = {{"LookupKey", "NIF"}};
    job_.AddUserField("Nombre", varn_user_field_info::type_text)->dblink_roles = {{"MapField", "Nombre_Completo"}};
    // Built last, because it refers to position 0 of db_links, which is filled just above.
    link_.emplace(job_, 0);
  }

  // Also runs after a skipped or failed SetUp, hence the checks for an empty schema and folder.
  // The test's connection is closed first, so that it holds no lock on what is about to be
  // removed.
  void TearDown() override {
    db_.reset();
    if (!schema_.empty()) Admin("DROP SCHEMA " + schema_ + " CASCADE");
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // Opens a connection of its own, since it is needed before db_ is opened and again after it is
  // closed.
  void Admin(const std::string& statement) {
    std::string error;
    auto admin = OutsideDb::Open(admin_dsn_, error);
    ASSERT_TRUE(admin) << error;
    admin->Execute(statement, {});
  }

  // Builds the conditions from a document, as KeyConditions expects. An empty nif adds no
  // condition, so Keys("", "7") holds the entity alone and Keys("", "") is an empty list.
  std::vector<qmv_xdblink_condition> Keys(const std::string& nif, const std::string& entity) {
    varn_item document(nullptr, 1, "doc");
    document.set_FieldValue("NIF", nif, 0);
    std::vector<std::string> text;
    std::vector<qmv_xdblink_condition> conditions = link_->KeyConditions(document, text);
    qmv_xdblink_records records(*db_, *link_);
    if (!entity.empty()) conditions.push_back(records.EntityCondition(entity));
    return conditions;
  }

  // The where text is appended as it stands, so it must start with a space; an empty one counts
  // the whole table.
  long long Count(const std::string& where) {
    auto rows = db_->Select("SELECT COUNT(*) FROM " + OutsideDb::TableReference(schema_, "proveedores") + where, {});
    return std::stoll(rows.at(0).values.at(0));
  }

  std::filesystem::path folder_;
  std::string schema_;
  std::string admin_dsn_;
  std::unique_ptr<OutsideDb> db_;
  varn_client client_;
  C_Varnex_Job job_{client_, 0};
  std::optional<qmv_xdblink> link_;
};

TEST_P(XdbRecordsTest, LookupFindsTheFirstRecordOfTheKeysAndEntity) {
  qmv_xdblink_records records(*db_, *link_);
  // The type codes must agree across engines: 3 for the INTEGER column, 202 for a VARCHAR one and
  // 0 for a column that the table lacks.
  EXPECT_EQ(qmk_db::GetFieldType(*db_, "proveedores", "Entity", schema_), 3);
  EXPECT_EQ(qmk_db::GetFieldType(*db_, "proveedores", "Ciudad", schema_), 202);
  EXPECT_EQ(qmk_db::GetFieldType(*db_, "proveedores", "Nada", schema_), 0);
  std::optional<OutsideRow> row = records.Lookup(Keys("B1", "7"));
  ASSERT_TRUE(row);
  ASSERT_EQ(row->names.size(), 5u);
  std::vector<std::string> lower;
  for (std::string name : row->names) {
    // PostgreSQL folds unquoted names to lower case while SQLite keeps them as written, so both
    // are compared in lower case. The cast is needed because tolower is undefined for negative
    // char values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower.push_back(name);
  }
  EXPECT_EQ(lower, (std::vector<std::string>{"nif", "entity", "nombre_completo", "ciudad", "notas"}));
  // The NULL in Notas reads back as an empty string.
  EXPECT_EQ(row->values, (std::vector<std::string>{"B1", "7", "ACME Suministros", "Madrid", ""}));
  EXPECT_EQ(records.Lookup(Keys("B1", "8"))->values[2], "Otra entidad");
  EXPECT_FALSE(records.Lookup(Keys("B9", "7")));
  // An entity id that is not a whole number reaches neither entity 7 nor entity 0.
  EXPECT_FALSE(records.Lookup(Keys("B1", "7x")));
  EXPECT_FALSE(records.Lookup(Keys("B1", "abc")));
}

TEST_P(XdbRecordsTest, InsertUpdateAndDeleteByTheKeys) {
  qmv_xdblink_records records(*db_, *link_);
  // The entity is given as text for an integer column, and the lookup below, which uses a typed
  // condition, must still find the row.
  EXPECT_EQ(records.Insert({{"NIF", OutsideValue::Text("C3")},
                            {"Nombre_Completo", OutsideValue::Text("Nueva")},
                            {"Entity", OutsideValue::Text("7")}}),
            1);
  EXPECT_EQ(records.Lookup(Keys("C3", "7"))->values[2], "Nueva");
  // Both rows of B2 change (kept as the system always did); an empty value writes NULL.
  EXPECT_EQ(records.Update({{"Notas", OutsideValue::Null()}, {"Nombre_Completo", OutsideValue::Text("Globex SA")}},
                           Keys("B2", "7")),
            2);
  EXPECT_EQ(Count(" WHERE Notas IS NULL AND Nombre_Completo = 'Globex SA'"), 2);
  // An entity that cannot match gives zero changed rows, not an exception.
  EXPECT_EQ(records.Update({{"Notas", OutsideValue::Text("z")}}, Keys("B2", "7x")), 0);
  EXPECT_EQ(records.Delete(Keys("B2", "7")), 2);
  EXPECT_EQ(records.Delete(Keys("B2", "7")), 0);
  // Four rows at the start, plus "C3", minus the two of "B2", leaves three.
  EXPECT_EQ(Count(""), 3);
}

TEST_P(XdbRecordsTest, NoConditionNeverTouchesTheWholeTable) {
  qmv_xdblink_records records(*db_, *link_);
  // With no conditions the statement would have no WHERE part and reach every row, so an exception
  // is required here instead of a row count.
  EXPECT_THROW(records.Update({{"Notas", OutsideValue::Text("todo")}}, Keys("", "")), OutsideDbError);
  EXPECT_THROW(records.Delete(Keys("", "")), OutsideDbError);
  EXPECT_THROW(records.Lookup(Keys("", "")), OutsideDbError);
  // The entity alone would reach every record of entity 7.
  EXPECT_THROW(records.Update({{"Notas", OutsideValue::Text("todo")}}, Keys("", "7")), OutsideDbError);
  EXPECT_THROW(records.Delete(Keys("", "7")), OutsideDbError);
  EXPECT_THROW(records.Lookup(Keys("", "7")), OutsideDbError);
  // The counts show that the refused calls left the rows as they were, beyond having thrown.
  EXPECT_EQ(Count(""), 4);
  EXPECT_EQ(Count(" WHERE Notas = 'todo'"), 0);
}

TEST_P(XdbRecordsTest, UnknownIdentifiersAndRejectedStatements) {
  qmv_xdblink_records records(*db_, *link_);
  // A configured column that the table lacks, or one that tries to change the statement.
  for (const char* column : {"Falta", "NIF\" = NIF OR \"1", "NIF = NIF --"}) {
    try {
      // The source "varn" shows that the column name was refused before the database ran the
      // statement; an error from the database carries the engine's name, as checked further down.
      records.Update({{column, OutsideValue::Text("x")}}, Keys("B1", "7"));
      ADD_FAILURE() << column;
    } catch (const OutsideDbError& e) {
      EXPECT_EQ(e.source(), "varn") << column;
    }
  }
  // The one match is the 'x' that SetUp gave the Bilbao row; a second would mean that an update
  // had gone through.
  EXPECT_EQ(Count(" WHERE Notas = 'x'"), 1);
  // The database refuses a duplicate key: its message comes without the statement.
  try {
    // SetUp already holds a row with this NIF, entity and city, so the insert breaks the table's
    // unique key.
    records.Insert({{"NIF", OutsideValue::Text("B1")},
                    {"Entity", OutsideValue::Text("7")},
                    {"Ciudad", OutsideValue::Text("Madrid")}});
    ADD_FAILURE() << "a duplicate was added";
  } catch (const OutsideDbError& e) {
    EXPECT_EQ(e.source(), GetParam());
    EXPECT_FALSE(e.description().empty());
    EXPECT_EQ(e.description().find("INSERT"), std::string::npos) << e.description();
    // "varn_test" is the database, user and password in the ODBC string, so its absence shows that
    // the message does not repeat the connection's details.
    EXPECT_EQ(e.description().find("varn_test"), std::string::npos) << e.description();
  }
  // The link for this check is built after the table is renamed. The keys leave the entity out, so
  // they are made without asking for the type of a column in the absent table. The fixture is
  // rebuilt for each test, which keeps the change local.
  job_.db_links[0].table = "no_existe";
  qmv_xdblink_records missing(*db_, qmv_xdblink(job_, 0));
  EXPECT_THROW(missing.Lookup(Keys("B1", "")), OutsideDbError);
}

#ifdef XDB_TEST_POSTGRES
// The parameter is both the engine that SetUp opens and the source expected in the database's
// errors, so the names must match on both sides.
INSTANTIATE_TEST_SUITE_P(Engines, XdbRecordsTest, ::testing::Values("postgresql", "odbc"));
#else
INSTANTIATE_TEST_SUITE_P(Engines, XdbRecordsTest, ::testing::Values("sqlite"));
#endif

// Each failed opening returns nothing and describes the problem in error. That string is reused,
// so the search for the password looks at the message of the last attempt, the one that contained
// it.
TEST(XdbOutsideDbTest, OpeningFailuresNameNoSecret) {
  std::string error;
  EXPECT_FALSE(OutsideDb::Open("sqlite:/no/such/folder/erp.db", error));
  EXPECT_FALSE(OutsideDb::Open("mysql:host=x", error));
  EXPECT_FALSE(OutsideDb::Open("", error));
  EXPECT_FALSE(OutsideDb::Open("postgresql:host=127.0.0.1 port=1 user=u password=SECRETO connect_timeout=2", error));
  EXPECT_EQ(error.find("SECRETO"), std::string::npos) << error;
  // An inner quote is doubled, turning a"b into "a""b", so a name cannot end its own quoting and
  // run on as part of the statement.
  EXPECT_EQ(OutsideDb::Quote("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(OutsideDb::TableReference("erp", "t"), "\"erp\".\"t\"");
  varn_client client;
  // An unknown connection name gives an empty string, which OutsideDb::Open refuses as shown
  // above.
  EXPECT_EQ(client.GetDBDSN("nada"), "");
}

}  // namespace
