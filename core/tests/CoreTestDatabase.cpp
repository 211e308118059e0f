/*
 * Gives each test a database of its own and clients connected to it. SQLite gets a file in a new
 * temporary folder; PostgreSQL gets a new schema on a shared server, chosen through the search
 * path in the connection text. EngineTest creates the database before the client and releases them
 * in reverse, as the TestDatabase destructor drops the schema and deletes the folder.
 */
#include "CoreTestDatabase.h"

#include <core/db/DbConnection.h>
#include <core/users/CoreSecrets.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Cheap password hashes keep the tests fast; a run by hand may choose another level.
const bool kCheapHashes = setenv("VARN_PWHASH_LEVEL", "min", 0) == 0;

std::string TemporaryFolder() {
  auto folder = std::filesystem::temp_directory_path() / ("varn-core-test-" + CoreSecrets::RandomHex(8));
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::string WithSearchPath(const std::string& connection, const std::string& schema) {
  // Expects the connection in URL form: the option follows "?" or, if there already are
  // parameters, "&". "%3D" is an encoded "=", so the server reads -csearch_path=test_ and the
  // random part.
  std::string separator = connection.find('?') == std::string::npos ? "?" : "&";
  return connection + separator + "options=-csearch_path%3D" + schema;
}

}  // namespace

std::optional<std::string> TestDatabase::PostgresConnection() {
  const char* file = std::getenv("VARN_TEST_PG_CONNECTION_FILE");
  // An unset variable, an unreadable file and an empty first line all count as no server.
  if (!file || !*file) return std::nullopt;
  std::ifstream in(file);
  std::string connection;
  if (!std::getline(in, connection) || connection.empty()) return std::nullopt;
  return connection;
}

TestDatabase::TestDatabase(DbEngine engine) : folder_(TemporaryFolder()) {
  settings_.engine = engine;
  if (engine == DbEngine::SQLite) {
    settings_.sqlite_path = folder_ + "/varn.db";
    return;
  }
  std::string server = PostgresConnection().value_or("");
  // Stays empty for SQLite, which tells the destructor that there is no schema to drop.
  schema_ = "test_" + CoreSecrets::RandomHex(8);
  DbConnection admin(DbSettingsFromText(server));
  admin.Execute("CREATE SCHEMA " + schema_);
  settings_.postgres_connection = WithSearchPath(server, schema_);
}

TestDatabase::~TestDatabase() {
  if (!schema_.empty()) {
    try {
      DbConnection admin(DbSettingsFromText(PostgresConnection().value_or("")));
      admin.Execute("DROP SCHEMA " + schema_ + " CASCADE");
    } catch (const std::exception& e) {
      // An exception must not leave a destructor, so a failed drop is reported as a test failure.
      ADD_FAILURE() << "dropping " << schema_ << ": " << e.what();
    }
  }
  // The error_code form keeps remove_all from throwing on file system errors.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void EngineTest::SetUp() {
  if (GetParam() == DbEngine::PostgreSQL && !TestDatabase::PostgresConnection()) {
    // A variable that is set promises a server, so a missing connection fails instead of being
    // skipped unnoticed.
    if (std::getenv("VARN_TEST_PG_CONNECTION_FILE")) FAIL() << "the PostgreSQL fixture wrote no connection file";
    GTEST_SKIP() << "no PostgreSQL configured (VARN_TEST_PG_CONNECTION_FILE)";
  }
  database_ = std::make_unique<TestDatabase>(GetParam());
  client_ = NewClient();
}

void EngineTest::TearDown() {
  client_.reset();
  database_.reset();
}

std::unique_ptr<varn_client> EngineTest::NewClient(bool prepare) {
  auto client = std::make_unique<varn_client>();
  client->setup_options().data_folder = database_->folder();
  client->setup_options().admin_password = "first-admin-secret";
  EXPECT_TRUE(client->ConnectQMVDatabase(database_->settings())) << client->last_error();
  // Only a client that is first on the database needs this; later ones pass false.
  if (prepare) {
    std::string error, detail;
    EXPECT_TRUE(client->CheckQMVDatabaseVersion(error, detail)) << error;
  }
  return client;
}

std::string EngineName(const testing::TestParamInfo<DbEngine>& info) {
  return info.param == DbEngine::SQLite ? "SQLite" : "PostgreSQL";
}
