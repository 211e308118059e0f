#pragma once
// Checks table and column names that come from configuration against the live schema, and
// spells them as the engine stores them, quoted, so such a name can never change a statement.

#include <string>
#include <string_view>
#include <vector>

class DbConnection;

// A column of a table as the schema stores it, with the type code that both engines give its
// type (the ADO numbering the lists keep: 3 integer, 20 big integer, 5 double, 11 boolean,
// 133 date, 135 date-time, 202 text).
struct DbColumn {
  std::string name;
  int type = 202;
};

class DbCatalog {
 public:
  static constexpr int kInteger = 3, kBigInt = 20, kDouble = 5, kBoolean = 11, kDate = 133, kDateTime = 135,
                       kText = 202;
  explicit DbCatalog(DbConnection& connection) : connection_(connection) {}

  // Letters, digits, "_" and "$", not starting with a digit; at most 63 characters.
  static bool IsPlainIdentifier(std::string_view name);

  // The stored spelling of a table or view, or empty when there is none.
  std::string FindTable(std::string_view name);
  std::string FindColumn(std::string_view table, std::string_view column);

  // The quoted name for SQL; throw DbError naming the unknown identifier.
  std::string CheckedTable(std::string_view name);
  std::string CheckedColumn(std::string_view table, std::string_view column);

  // The stored table's columns in their order; none for an unknown table.
  std::vector<DbColumn> Columns(std::string_view table);
  // The names of the stored table's indexes (as stored); none for an unknown table.
  std::vector<std::string> Indexes(std::string_view table);
  // The type code of a declared (SQLite) or reported (PostgreSQL) column type.
  static int TypeCode(std::string_view declared_type);
  // Any name quoted for SQL, with inner quotes doubled (for names the program itself made).
  static std::string Quote(std::string_view name);

 private:
  DbConnection& connection_;
};
