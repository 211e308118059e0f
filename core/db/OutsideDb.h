#pragma once
// A connection to an outside database of a job's database links, over SOCI: an SQLite file,
// a PostgreSQL server or a unixODBC data source. Opened for one operation and closed after it.
// Its failures carry the driver's source and message without the statement or the connection
// text (those go to the trace, a password never).

#include "DbError.h"

#include <soci/soci.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A failure of an outside database: `source` names the engine ("sqlite", "postgresql",
// "odbc") or the core ("varn"), `description` the driver's message.
class OutsideDbError : public DbError {
 public:
  OutsideDbError(std::string source, std::string description)
      : DbError(description), source_(std::move(source)), description_(std::move(description)) {}
  const std::string& source() const { return source_; }
  const std::string& description() const { return description_; }

 private:
  std::string source_;
  std::string description_;
};

// A column of an outside table as its driver reports it, with its ADO type code (3 integer,
// 131 numeric, 202 text, 135 date-time, 200 any other).
struct OutsideColumn {
  std::string name;
  int type = 202;
};

// A value bound to a statement's parameter: text, a whole number, or NULL.
struct OutsideValue {
  enum class Kind { Text, Integer, Null } kind = Kind::Text;
  std::string text;
  int integer = 0;
  static OutsideValue Text(std::string value) { return {Kind::Text, std::move(value), 0}; }
  static OutsideValue Integer(int value) { return {Kind::Integer, {}, value}; }
  static OutsideValue Null() { return {Kind::Null, {}, 0}; }
};

// One row of a result: each column's name and value as text (NULL gives ""), in the
// result's order.
struct OutsideRow {
  std::vector<std::string> names;
  std::vector<std::string> values;
};

class OutsideDb {
 public:
  // `dsn` is "<engine>:<connection>" as varn_client::GetDBDSN gives it. Null when the text
  // names no engine or the database cannot be opened; the reason is in `error` (without the
  // connection text) and the trace.
  static std::unique_ptr<OutsideDb> Open(const std::string& dsn, std::string& error);
  ~OutsideDb();

  const std::string& engine() const { return engine_; }
  soci::session& sql() { return session_; }

  // The identifier quoted for SQL (the three engines take ANSI double quotes), inner quotes
  // doubled: no name can change a statement.
  static std::string Quote(std::string_view identifier);
  // The quoted table, with the quoted schema and "." before it when a schema is given.
  static std::string TableReference(const std::string& schema, const std::string& table);

  // The columns of the table as a query of it reports them; throws OutsideDbError for an
  // unknown table. Read once per table reference and kept for the connection's life.
  const std::vector<OutsideColumn>& Columns(const std::string& schema, const std::string& table);
  // The column of the table whose name is `name` (exactly, else ignoring case); nullopt for none.
  std::optional<OutsideColumn> FindColumn(const std::string& schema, const std::string& table, const std::string& name);

  // The rows of a query (at most `limit`, 0 for all) with the values bound in order to its
  // parameters (":p0", ":p1", …).
  std::vector<OutsideRow> Select(const std::string& statement, const std::vector<OutsideValue>& values,
                                 size_t limit = 0);
  // Runs a statement that changes rows; the count of rows it affected.
  long long Execute(const std::string& statement, const std::vector<OutsideValue>& values);

 private:
  OutsideDb(std::string engine);
  // Runs `work`, turning SOCI's failures into OutsideDbError (the statement to the trace).
  template <typename Work>
  auto Guarded(const std::string& statement, Work&& work) -> decltype(work());

  std::string engine_;
  soci::session session_;
  std::vector<std::pair<std::string, std::vector<OutsideColumn>>> columns_;
};
