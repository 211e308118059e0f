#pragma once
// Where the system database is: the embedded SQLite file (default) or a PostgreSQL server.
// The station configuration fills one of these; VARN_DB overrides it for tests and tools.

#include <string>

enum class DbEngine { SQLite, PostgreSQL };

struct DbSettings {
  DbEngine engine = DbEngine::SQLite;
  // SQLite: path of the database file.
  std::string sqlite_path;
  // PostgreSQL: a libpq connection string or URI ("postgresql://user@host:port/db").
  std::string postgres_connection;
  // How long a writer waits for another program's lock before giving up.
  int busy_timeout_ms = 30000;
  // Connections the process keeps open to the database; 0: one per online core.
  int pool_size = 0;

  std::string Describe() const;
};

// The SQLite file "varn.db" in the data folder.
DbSettings DefaultDbSettings();
// Parses a connection text: "postgresql://…", "postgres://…" or a libpq "key=value" string
// give PostgreSQL; anything else is a SQLite file path.
DbSettings DbSettingsFromText(const std::string& text);
// The text the PostgreSQL connection is opened with: libpq's reading of any connection string
// or URI as key=value text (the text itself when libpq cannot read it).
std::string PostgresConnectText(const std::string& connection);
// VARN_DB when set, else the given settings.
DbSettings DbSettingsFromEnvironment(const DbSettings& fallback = DefaultDbSettings());
