#pragma once
// A query with bound parameters over the client's connection, read row by row. Parameters
// are ":name" placeholders bound by name, or "?" placeholders bound in the order added; no
// value is ever pasted into the SQL text. Failures return 0 and leave last_error().

#include "DbLease.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class varn_client;

class qmk_recordset {
 public:
  // Holds the lease for its whole life.
  explicit qmk_recordset(DbLease lease);
  // A connection the caller owns and keeps open for this object's life.
  explicit qmk_recordset(DbConnection& connection);
  // Throws DbError when the client has no connection. Defined with the client
  // (client/varn_client_db.cpp), so that this folder needs none of it.
  explicit qmk_recordset(varn_client& client);
  ~qmk_recordset();
  qmk_recordset(const qmk_recordset&) = delete;
  qmk_recordset& operator=(const qmk_recordset&) = delete;

  void add_param(const std::string& name, const std::string& value);
  void add_param(const std::string& name, const char* value) { add_param(name, std::string(value)); }
  void add_param(const std::string& name, long long value);
  void add_param(const std::string& name, int value) { add_param(name, static_cast<long long>(value)); }
  void add_param(const std::string& name, double value);
  void add_param(const std::string& name, const std::tm& value);
  void add_param_null(const std::string& name);
  // An object id in its canonical form (varn_canonical_id).
  void add_param_id(const std::string& name, const std::string& id);

  // Runs a query; nonzero on success. The parameters added so far are used and then dropped.
  int do_select(const std::string& sql);
  // Runs a statement without rows; the number of rows it changed, or -1 on failure.
  long long do_execute(const std::string& sql);
  // do_execute for callers inside a unit of work: a failure throws std::runtime_error with
  // last_error(), so the work's guard reports it once.
  long long execute_or_throw(const std::string& sql);

  int is_eof() const;
  void move_next();
  // The current row's value as text ("" for NULL, dates as "YYYY-MM-DD HH:MM:SS"); columns
  // are found without regard to case.
  std::string get_val_string(const std::string& column) const;
  // nullopt for NULL or an unknown column.
  std::optional<std::string> get_value(const std::string& column) const;
  std::optional<std::tm> get_val_date(const std::string& column) const;
  // The current row's value as a whole number: `fallback` for NULL, an unknown column or a
  // text that does not start with one (a decimal text gives its whole part).
  long long get_val_int(const std::string& column, long long fallback = 0) const;
  int field_count() const;
  std::string field_name(int index) const;

  void close();
  const std::string& last_error() const { return last_error_; }

  // One bound value; NULL when is_null.
  struct Param {
    std::string name;
    std::variant<std::string, long long, double, std::tm> value;
    bool is_null = false;
  };

 private:
  struct Cursor;
  int ColumnIndex(const std::string& column) const;
  void Fail(const std::string& what, const std::string& sql);

  DbLease lease_;
  DbConnection& connection_;
  std::vector<Param> params_;
  std::unique_ptr<Cursor> cursor_;
  std::string last_error_;
};
