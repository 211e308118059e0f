#pragma once
// A fresh, empty system database per test on either engine: a SQLite file in a temporary
// folder, or a schema of its own on the PostgreSQL of the test run (the fixture's connection
// file named by VARN_TEST_PG_CONNECTION_FILE). The same parameterised tests run on both; the
// PostgreSQL test binary instantiates them for PostgreSQL only.

#include <core/client/varn_client.h>
#include <core/db/DbSettings.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

class TestDatabase {
 public:
  explicit TestDatabase(DbEngine engine);
  ~TestDatabase();

  const DbSettings& settings() const { return settings_; }
  const std::string& folder() const { return folder_; }
  // The PostgreSQL connection of the test run, or nullopt when none is configured.
  static std::optional<std::string> PostgresConnection();

 private:
  DbSettings settings_;
  std::string folder_;
  std::string schema_;
};

class EngineTest : public testing::TestWithParam<DbEngine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new client on the test database, connected; prepared (schema and first start) unless
  // `prepare` is false.
  std::unique_ptr<varn_client> NewClient(bool prepare = true);

  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<varn_client> client_;
};

std::string EngineName(const testing::TestParamInfo<DbEngine>& info);

#ifdef CORE_TEST_POSTGRES
#define CORE_INSTANTIATE_ENGINES(suite) \
  INSTANTIATE_TEST_SUITE_P(PostgreSQL, suite, testing::Values(DbEngine::PostgreSQL), EngineName)
#else
#define CORE_INSTANTIATE_ENGINES(suite) \
  INSTANTIATE_TEST_SUITE_P(SQLite, suite, testing::Values(DbEngine::SQLite), EngineName)
#endif
