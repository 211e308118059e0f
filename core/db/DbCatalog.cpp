#include "DbCatalog.h"

#include "DbConnection.h"
#include "DbError.h"

#include <cctype>

namespace {

// The catalogue query returns the stored name, or nothing.
std::string LookUp(DbConnection& connection, const std::string& sql, const std::string& first,
                   const std::string& second) {
  std::string found;
  soci::indicator indicator = soci::i_null;
  try {
    // The number of bound values has to match the placeholders in the SQL, so an empty second
    // value selects the form that has only :a.
    if (second.empty())
      connection.sql() << sql, soci::use(first, "a"), soci::into(found, indicator);
    else
      connection.sql() << sql, soci::use(first, "a"), soci::use(second, "b"), soci::into(found, indicator);
  } catch (const soci::soci_error& e) {
    throw DbError(e.get_error_message());
  }
  // No row and a NULL name both become an empty string, which callers take as "not found".
  return connection.sql().got_data() && indicator == soci::i_ok ? found : std::string();
}

// Each row of the catalogue query about the stored table `table`, given to `take`.
template <class Take>
void EachRow(DbConnection& connection, const char* sql, const std::string& table, Take take) {
  try {
    // The rowset reuses one row object while it advances, so take must copy what it wants to keep.
    soci::rowset<soci::row> rows = (connection.sql().prepare << sql, soci::use(table, "a"));
    for (const soci::row& row : rows) take(row);
  } catch (const soci::soci_error& e) {
    throw DbError(e.get_error_message());
  }
}

}  // namespace

// Dots, blanks and quotes fail, so "orders_2" passes while "2_orders" and "main.orders" do not.
// The casts to unsigned char are needed because the character functions are undefined for negative
// values.
bool DbCatalog::IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  }
  return true;
}

// A name that is not plain is answered without a query. Otherwise asking for "ORDERS" returns
// "orders" if that is how the table is stored.
std::string DbCatalog::FindTable(std::string_view name) {
  if (!IsPlainIdentifier(name)) return {};
  const char* sql = connection_.engine() == DbEngine::SQLite
                        ? "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = lower(:a)"
                        : "SELECT table_name FROM information_schema.tables "
                          "WHERE table_schema = current_schema() AND lower(table_name) = lower(:a)";
  return LookUp(connection_, sql, std::string(name), "");
}

std::string DbCatalog::FindColumn(std::string_view table, std::string_view column) {
  // The table is resolved first because the PostgreSQL query compares table_name exactly; with the
  // caller's own spelling it could find no columns.
  std::string stored = FindTable(table);
  if (stored.empty() || !IsPlainIdentifier(column)) return {};
  const char* sql = connection_.engine() == DbEngine::SQLite
                        ? "SELECT name FROM pragma_table_info(:a) WHERE lower(name) = lower(:b)"
                        : "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = :a AND lower(column_name) = lower(:b)";
  return LookUp(connection_, sql, stored, std::string(column));
}

// The stored spelling is quoted, not the caller's. This matters on PostgreSQL, where quoted names
// are case-sensitive. The error text takes at most 100 characters of the name, so a very long one
// cannot flood the message.
std::string DbCatalog::CheckedTable(std::string_view name) {
  std::string stored = FindTable(name);
  if (stored.empty()) throw DbError("Unknown table: " + std::string(name.substr(0, 100)));
  return Quote(stored);
}

// The result is the quoted column alone, without its table. An unknown table ends in the same
// error as an unknown column.
std::string DbCatalog::CheckedColumn(std::string_view table, std::string_view column) {
  std::string stored = FindColumn(table, column);
  if (stored.empty())
    throw DbError("Unknown column: " + std::string(table.substr(0, 100)) + "." + std::string(column.substr(0, 100)));
  return Quote(stored);
}

std::string DbCatalog::Quote(std::string_view name) {
  std::string quoted = "\"";
  // Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Matches parts of the upper-cased type name, so the order of the tests matters. "bigint" also
// contains INT and "datetime" also contains DATE, so the longer names are tested first.
// "varchar(20)" matches none of them and becomes text.
int DbCatalog::TypeCode(std::string_view declared_type) {
  std::string type;
  for (char c : declared_type) type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
  if (has("BIGINT") || has("INT8")) return kBigInt;
  if (has("INT")) return kInteger;
  if (has("DOUBLE") || has("REAL") || has("FLOAT") || has("NUMERIC") || has("DECIMAL")) return kDouble;
  if (has("BOOL")) return kBoolean;
  if (has("TIMESTAMP") || has("DATETIME")) return kDateTime;
  if (has("DATE")) return kDate;
  return kText;
}

std::vector<std::string> DbCatalog::Indexes(std::string_view table) {
  std::vector<std::string> names;
  // Both index queries compare the table name exactly, so they need the stored spelling.
  const std::string stored = FindTable(table);
  if (stored.empty()) return names;
  const char* sql = connection_.engine() == DbEngine::SQLite
                        ? "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = :a ORDER BY name"
                        : "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = :a "
                          "ORDER BY indexname";
  EachRow(connection_, sql, stored, [&](const soci::row& row) { names.push_back(row.get<std::string>(0)); });
  return names;
}

std::vector<DbColumn> DbCatalog::Columns(std::string_view table) {
  std::vector<DbColumn> columns;
  const std::string stored = FindTable(table);
  if (stored.empty()) return columns;
  const char* sql = connection_.engine() == DbEngine::SQLite
                        ? "SELECT name, type FROM pragma_table_info(:a) ORDER BY cid"
                        : "SELECT column_name, data_type FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND table_name = :a ORDER BY ordinal_position";
  EachRow(connection_, sql, stored, [&](const soci::row& row) {
    // A NULL type is replaced before it is read, since row.get would throw on it; the column is
    // then reported as text.
    columns.push_back(
        {row.get<std::string>(0), TypeCode(row.get_indicator(1) == soci::i_ok ? row.get<std::string>(1) : "")});
  });
  return columns;
}
