#pragma once
// One open connection to the system database over SOCI, with the engine's settings applied
// (SQLite: WAL, busy timeout, foreign keys). Not thread-safe: used by one thread at a time
// (a DbPool lends it to one borrower at a time).

#include "DbDialect.h"
#include "DbSettings.h"

#include <soci/soci.h>

#include <memory>
#include <string>

class DbConnection {
 public:
  // Throws DbError with a readable message when the database cannot be opened.
  explicit DbConnection(const DbSettings& settings);
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  soci::session& sql() { return *session_; }
  DbEngine engine() const { return settings_.engine; }
  const DbDialect& dialect() const { return dialect_; }
  const DbSettings& settings() const { return settings_; }
  // settings().Describe(), made once: which database this is, without its password.
  const std::string& description() const { return description_; }

  // Runs one statement without results; soci errors become DbError.
  void Execute(const std::string& statement);
  // Inside a transaction: waits until no other program is setting the database up (schema
  // updates, first start). SQLite's immediate transactions already exclude one another.
  void LockForSetup();
  // Before the connection is lent again: a transaction its last user left open is rolled
  // back. False when the connection is broken (the server closed it).
  bool MakeReady();
  // Whether a transaction is open on the connection (what it reads may still be rolled back).
  bool InTransaction();
  // Whether the server still answers: one empty statement's round trip on PostgreSQL (a
  // server restart or pg_terminate_backend leaves the idle connection dead); always true on
  // SQLite.
  bool IsAlive();
  // Whether nothing came from the server since its last answer, without a round trip: a
  // server that ended the connection has sent its farewell and closed it, which shows as
  // something to read. Always true on SQLite.
  bool IsQuiet();

 private:
  void OpenSqlite();
  void SwitchToWal();
  void OpenPostgres();
  void UseProgramTimeZone();

  DbSettings settings_;
  std::string description_;
  DbDialect dialect_;
  std::unique_ptr<soci::session> session_;
};
