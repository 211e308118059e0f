#include "DbCatalog.h"

#include "DbConnection.h"
#include "DbError.h"

#include <cctype>

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The catalogue query returns the stored name, or nothing.
std::string LookUp(DbConnection& connection, const std::string& sql, const std::string& first,
                   const std::string& second) {
  std::string found;
  soci::indicator indicator = soci::i_null;
  try {
    if (second.empty())
      connection.sql() << sql, soci::use(first, "a"), soci::into(found, indicator);
    else
      connection.sql() << sql, soci::use(first, "a"), soci::use(second, "b"), soci::into(found, indicator);
  } catch (const soci::soci_error& e) {
    throw DbError(e.get_error_message());
  }
  return connection.sql().got_data() && indicator == soci::i_ok ? found : std::string();
}

}  // namespace

bool DbCatalog::IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  }
  return true;
}

std::string DbCatalog::FindTable(std::string_view name) {
  if (!IsPlainIdentifier(name)) return {};
  const char* sql = connection_.engine() == DbEngine::SQLite
                        ? "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = lower(:a)"
                        : "SELECT table_name FROM information_schema.tables "
                          "WHERE table_schema = current_schema() AND lower(table_name) = lower(:a)";
  return LookUp(connection_, sql, std::string(name), "");
}

std::string DbCatalog::FindColumn(std::string_view table, std::string_view column) {
  std::string stored = FindTable(table);
  if (stored.empty() || !IsPlainIdentifier(column)) return {};
  const char* sql = connection_.engine() == DbEngine::SQLite
                        ? "SELECT name FROM pragma_table_info(:a) WHERE lower(name) = lower(:b)"
                        : "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = :a AND lower(column_name) = lower(:b)";
  return LookUp(connection_, sql, stored, std::string(column));
}

std::string DbCatalog::CheckedTable(std::string_view name) {
  std::string stored = FindTable(name);
  if (stored.empty()) throw DbError("Unknown table: " + std::string(name.substr(0, 100)));
  return Quoted(stored);
}

std::string DbCatalog::CheckedColumn(std::string_view table, std::string_view column) {
  std::string stored = FindColumn(table, column);
  if (stored.empty())
    throw DbError("Unknown column: " + std::string(table.substr(0, 100)) + "." + std::string(column.substr(0, 100)));
  return Quoted(stored);
}
