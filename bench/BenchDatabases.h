#pragma once
// The two engines of the database benchmarks: a fresh SQLite file in a temporary folder, and,
// with VARN_BENCH_PG (a connection string), a PostgreSQL schema of its own dropped afterwards.
// `run` gets the engine's name, its settings and a data folder.

#include <core/client/varn_client.h>
#include <core/db/DbConnection.h>
#include <core/db/DbSettings.h>
#include <core/users/CoreSecrets.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using BenchEngineRun = std::function<void(const char* engine, const DbSettings& settings, const std::string& folder)>;

// Connects the client to the engine's database and prepares its schema (with the first
// administrator); false, after printing why, when it cannot.
inline bool PrepareBenchClient(varn_client& client, const char* engine, const DbSettings& settings,
                               const std::string& data_folder) {
  client.setup_options().data_folder = data_folder;
  client.setup_options().admin_password = "bench-admin-password";
  std::string error, detail;
  if (client.ConnectQMVDatabase(settings) && client.CheckQMVDatabaseVersion(error, detail)) return true;
  std::printf("%-11s skipped: %s%s\n", engine, client.last_error().c_str(), error.c_str());
  return false;
}

inline void RunOnSqlite(const BenchEngineRun& run) {
  auto folder = std::filesystem::temp_directory_path() / ("varn-bench-" + CoreSecrets::RandomHex(6));
  std::filesystem::create_directories(folder);
  DbSettings settings;
  settings.sqlite_path = (folder / "varn.db").string();
  run("SQLite", settings, folder.string());
  std::filesystem::remove_all(folder);
}

inline void RunOnPostgres(const BenchEngineRun& run) {
  const char* server = std::getenv("VARN_BENCH_PG");
  if (!server || !*server) {
    std::printf("PostgreSQL  skipped: set VARN_BENCH_PG to a connection string to measure it\n");
    return;
  }
  std::string schema = "bench_" + CoreSecrets::RandomHex(6);
  std::string connection = server;
  connection +=
      (connection.find('?') == std::string::npos ? "?" : "&") + std::string("options=-csearch_path%3D") + schema;
  auto folder = std::filesystem::temp_directory_path() / schema;
  try {
    DbConnection admin(DbSettingsFromText(server));
    admin.Execute("CREATE SCHEMA " + schema);
    run("PostgreSQL", DbSettingsFromText(connection), folder.string());
    admin.Execute("DROP SCHEMA " + schema + " CASCADE");
  } catch (const std::exception& e) {
    std::printf("PostgreSQL  failed: %s\n", e.what());
  }
  std::filesystem::remove_all(folder);
}
