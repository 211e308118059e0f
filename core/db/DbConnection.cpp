#include "DbConnection.h"

#include "DbError.h"
#include "DbTime.h"
#include "SqliteFunctions.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace {

// SQLite's memory statistics take one process-wide mutex on every allocation, which all
// connections of all threads then wait on; they must be off before SQLite starts.
void ConfigureSqliteOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // SOCI's header declares SQLite's interface inside its own namespace.
    if (sqlite_api::sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
      std::cerr << "DbConnection: SQLite started before its memory statistics could be turned off\n";
  });
}

// The files this process has already seen in WAL mode. The mode is kept in the file, and
// switching (even asking) re-reads the whole schema, so each file is set once: when it is
// made, or the first time this process opens it.
class SqliteWalFiles {
 public:
  static SqliteWalFiles& Instance() {
    static SqliteWalFiles files;
    return files;
  }
  bool Contains(const std::string& path) {
    std::lock_guard lock(mutex_);
    return paths_.count(path) != 0;
  }
  void Add(const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(path);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> paths_;
};

}  // namespace

DbConnection::DbConnection(const DbSettings& settings)
    : settings_(settings),
      description_(settings.Describe()),
      dialect_(settings.engine),
      session_(std::make_unique<soci::session>()) {
  try {
    if (settings_.engine == DbEngine::SQLite)
      OpenSqlite();
    else
      OpenPostgres();
  } catch (const soci::soci_error& e) {
    throw DbError("Cannot open the database (" + description_ + "): " + e.get_error_message());
  }
}

DbConnection::~DbConnection() = default;

void DbConnection::Execute(const std::string& statement) {
  try {
    sql() << statement;
  } catch (const soci::soci_error& e) {
    throw DbError(e.get_error_message());
  }
}

void DbConnection::OpenSqlite() {
  if (settings_.sqlite_path.empty()) throw DbError("No SQLite database file is configured");
  std::filesystem::path file(settings_.sqlite_path);
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // SOCI reads the file name up to the first blank, so a quoted name keeps blanks in paths.
  ConfigureSqliteOnce();
  bool made = !std::filesystem::exists(file, ignored);
  session_->open(soci::sqlite3, "db=\"" + settings_.sqlite_path + "\"");
  // The busy timeout comes first: switching to WAL itself needs a lock that others may hold.
  *session_ << "PRAGMA busy_timeout = " + std::to_string(settings_.busy_timeout_ms);
  std::string key = std::filesystem::absolute(file, ignored).lexically_normal().string();
  if (made || !SqliteWalFiles::Instance().Contains(key)) {
    SwitchToWal();
    SqliteWalFiles::Instance().Add(key);
  }
  *session_ << "PRAGMA synchronous = NORMAL";
  *session_ << "PRAGMA foreign_keys = ON";
  auto* backend = static_cast<soci::sqlite3_session_backend*>(session_->get_backend());
  RegisterSqliteFunctions(backend->conn_);
}

// The switch to WAL is persistent and needs a moment of exclusive access: programs that open a
// new file together get SQLITE_BUSY here without the busy handler, so it is retried.
void DbConnection::SwitchToWal() {
  std::string mode;
  *session_ << "PRAGMA journal_mode", soci::into(mode);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.busy_timeout_ms);
  while (mode != "wal") {
    try {
      *session_ << "PRAGMA journal_mode = WAL", soci::into(mode);
    } catch (const soci::soci_error&) {
      if (std::chrono::steady_clock::now() > deadline) throw;
    }
    if (mode == "wal") break;
    if (std::chrono::steady_clock::now() > deadline) throw DbError("The database could not be switched to WAL mode");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void DbConnection::OpenPostgres() {
  if (settings_.postgres_connection.empty()) throw DbError("No PostgreSQL connection is configured");
  session_->open(soci::postgresql, PostgresConnectText(settings_.postgres_connection));
  *session_ << "SET client_min_messages = warning";
  // Waits for another writer's row lock instead of failing at once, as SQLite's busy timeout.
  *session_ << "SET lock_timeout = " + std::to_string(settings_.busy_timeout_ms);
  UseProgramTimeZone();
}

// The programs bind local times and compare them with the server's LOCALTIMESTAMP: the session
// keeps the program's zone, not the server's. A zone the server does not know leaves the
// server's, said on the console.
void DbConnection::UseProgramTimeZone() {
  const std::string zone = LocalTimeZoneName();
  if (zone.empty()) {
    std::cerr << "DbConnection: this program's time zone (TZ) has no name; the session keeps the server's\n";
    return;
  }
  try {
    std::string set;
    *session_ << "SELECT set_config('TimeZone', :zone, false)", soci::use(zone, "zone"), soci::into(set);
  } catch (const soci::soci_error& e) {
    std::cerr << "DbConnection: the server refused the time zone '" << zone << "': " << e.what() << "\n";
  }
}

bool DbConnection::IsAlive() {
  if (settings_.engine == DbEngine::SQLite) return true;
  auto* backend = static_cast<soci::postgresql_session_backend*>(session_->get_backend());
  if (PQstatus(backend->conn_) != CONNECTION_OK) return false;
  PGresult* result = PQexec(backend->conn_, "");
  const bool answered = result && PQresultStatus(result) == PGRES_EMPTY_QUERY;
  PQclear(result);
  return answered && PQstatus(backend->conn_) == CONNECTION_OK;
}

bool DbConnection::IsQuiet() {
  if (settings_.engine == DbEngine::SQLite) return true;
  auto* backend = static_cast<soci::postgresql_session_backend*>(session_->get_backend());
  if (PQstatus(backend->conn_) != CONNECTION_OK) return false;
  pollfd socket{PQsocket(backend->conn_), POLLIN, 0};
  return socket.fd >= 0 && ::poll(&socket, 1, 0) == 0;
}

bool DbConnection::InTransaction() {
  if (settings_.engine == DbEngine::SQLite) {
    auto* backend = static_cast<soci::sqlite3_session_backend*>(session_->get_backend());
    return sqlite_api::sqlite3_get_autocommit(backend->conn_) == 0;
  }
  auto* backend = static_cast<soci::postgresql_session_backend*>(session_->get_backend());
  return PQtransactionStatus(backend->conn_) != PQTRANS_IDLE;
}

bool DbConnection::MakeReady() {
  if (settings_.engine == DbEngine::PostgreSQL) {
    auto* backend = static_cast<soci::postgresql_session_backend*>(session_->get_backend());
    if (PQstatus(backend->conn_) != CONNECTION_OK) return false;
  }
  if (!InTransaction()) return true;
  try {
    Execute("ROLLBACK");
    return true;
  } catch (const DbError& e) {
    std::cerr << "DbConnection: an open transaction could not be rolled back: " << e.what() << "\n";
    return false;
  }
}

void DbConnection::LockForSetup() {
  std::string lock = dialect().MigrationLock();
  if (lock.empty()) return;
  int ignored = 0;
  sql() << lock, soci::into(ignored);
}
