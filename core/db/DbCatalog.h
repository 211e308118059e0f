#pragma once
// Checks table and column names that come from configuration against the live schema, and
// spells them as the engine stores them, quoted, so such a name can never change a statement.

#include <string>
#include <string_view>

class DbConnection;

class DbCatalog {
 public:
  explicit DbCatalog(DbConnection& connection) : connection_(connection) {}

  // Letters, digits, "_" and "$", not starting with a digit; at most 63 characters.
  static bool IsPlainIdentifier(std::string_view name);

  // The stored spelling of a table or view, or empty when there is none.
  std::string FindTable(std::string_view name);
  std::string FindColumn(std::string_view table, std::string_view column);

  // The quoted name for SQL; throw DbError naming the unknown identifier.
  std::string CheckedTable(std::string_view name);
  std::string CheckedColumn(std::string_view table, std::string_view column);

 private:
  DbConnection& connection_;
};
