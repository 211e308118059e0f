/*
 * Runs SQL on a database named by a connection text, through SOCI's SQLite, PostgreSQL or ODBC
 * backend, and gives row values back as text. Open picks the backend from the text's prefix and
 * reports failure through its error argument, while later statements throw OutsideDbError, into
 * which Guarded turns SOCI's exceptions. Select and Execute share BindValues, whose buffers must
 * stay alive and in place until the statement has run. Column lists are read once for each table
 * and then kept with the object.
 */
#include "OutsideDb.h"

#include "../log/CNFLogAv.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>

// SOCI's ODBC backend, declared here so that the build needs no ODBC headers: the library
// exports its factory under this C name.
extern "C" soci::backend_factory const* factory_odbc();

namespace {

constexpr const char* kProgram = "varn_core";

// The connection text with its password values blanked, for the trace.
std::string Masked(const std::string& connection) {
  // A value is either quoted or runs to the next semicolon or blank, so "Host=db;PWD=abc;" becomes
  // "Host=db;PWD=***;". The second pattern covers URIs: "://user:abc@db" becomes "://user:***@db".
  static const std::regex key_value(R"(((?:password|pwd)\s*=\s*)('[^']*'|[^;\s]*))", std::regex::icase);
  static const std::regex uri(R"((://[^:/@]*:)[^@]*@)");
  return std::regex_replace(std::regex_replace(connection, key_value, "$1***"), uri, "$1***@");
}

// The integer widths share one code, so a caller cannot tell a 32-bit column from a 64-bit one by
// it.
int TypeCode(soci::data_type type) {
  switch (type) {
    case soci::dt_integer:
    case soci::dt_long_long:
    case soci::dt_unsigned_long_long:
      return 3;
    case soci::dt_double:
      return 131;
    case soci::dt_string:
      return 202;
    case soci::dt_date:
      return 135;
    default:
      return 200;
  }
}

std::string DoubleText(double value) {
  char text[64];
  // Fifteen significant digits keep binary rounding out of the text: 0.1 prints as "0.1", where
  // seventeen digits would give 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string DateText(const std::tm& value) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &value);
  return text;
}

std::string ValueText(const soci::row& row, std::size_t i) {
  // Null is tested first because SOCI's get throws on it; in the result it looks the same as an
  // empty string.
  if (row.get_indicator(i) == soci::i_null) return {};
  // The type asked of get must match the column's type, or SOCI throws std::bad_cast, which
  // Guarded reports as an unreadable value.
  switch (row.get_properties(i).get_data_type()) {
    case soci::dt_string:
    case soci::dt_xml:
      return row.get<std::string>(i);
    case soci::dt_integer:
      return std::to_string(row.get<int>(i));
    case soci::dt_long_long:
      return std::to_string(row.get<long long>(i));
    case soci::dt_unsigned_long_long:
      return std::to_string(row.get<unsigned long long>(i));
    case soci::dt_double:
      return DoubleText(row.get<double>(i));
    case soci::dt_date:
      return DateText(row.get<std::tm>(i));
    default:
      return {};
  }
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Binds the values in order; `texts` and `indicators` hold what SOCI reads at execution.
void BindValues(soci::statement& statement, const std::vector<OutsideValue>& values, std::vector<std::string>& texts,
                std::vector<int>& integers, std::vector<soci::indicator>& indicators) {
  // All three vectors get their full size before the first bind, since SOCI keeps references to
  // their elements; growing one inside the loop could move them and leave those references
  // dangling.
  texts.resize(values.size());
  integers.resize(values.size());
  indicators.assign(values.size(), soci::i_ok);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const OutsideValue& value = values[i];
    if (value.kind == OutsideValue::Kind::Integer) {
      integers[i] = value.integer;
      statement.exchange(soci::use(integers[i], indicators[i]));
      continue;
    }
    texts[i] = value.text;
    // A null is bound as a text whose indicator tells SOCI to send NULL in place of the content.
    if (value.kind == OutsideValue::Kind::Null) indicators[i] = soci::i_null;
    statement.exchange(soci::use(texts[i], indicators[i]));
  }
}

}  // namespace

OutsideDb::OutsideDb(std::string engine) : engine_(std::move(engine)) {}

OutsideDb::~OutsideDb() = default;

std::unique_ptr<OutsideDb> OutsideDb::Open(const std::string& dsn, std::string& error) {
  CNFLogAv log(kProgram, "OutsideDb::Open");
  const std::size_t colon = dsn.find(':');
  const std::string engine = colon == std::string::npos ? std::string() : dsn.substr(0, colon);
  const std::string connection = colon == std::string::npos ? std::string() : dsn.substr(colon + 1);
  std::unique_ptr<OutsideDb> db(new OutsideDb(engine));
  try {
    if (engine == "sqlite") {
      // An outside file that is not there is not made: the link names a database that exists.
      if (!std::filesystem::is_regular_file(connection)) throw soci::soci_error("no database file");
      // The quotes keep a path with blanks in one piece; the timeout is in seconds and lets a
      // locked file be waited for.
      db->session_.open(*soci::factory_sqlite3(), "db=\"" + connection + "\" timeout=30");
    } else if (engine == "postgresql") {
      db->session_.open(*soci::factory_postgresql(), connection);
    } else if (engine == "odbc") {
      db->session_.open(*factory_odbc(), connection);
    } else {
      error = "The connection names no known database engine";
      log.syslog(__FILE__, __LINE__, CNFLogAv::kError, error + ": " + engine.substr(0, 40));
      return nullptr;
    }
  } catch (const soci::soci_error& e) {
    error = engine + ": " + e.get_error_message();
    // The connection text is added only to the trace, and masked; the caller's error carries the
    // engine and the driver's message.
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "cannot open " + engine + " database (" + Masked(connection) + "): " + e.get_error_message());
    return nullptr;
  }
  return db;
}

// A quote inside the name is doubled so that it cannot end the identifier: a"b becomes "a""b".
// Quoted names also keep their case on PostgreSQL.
std::string OutsideDb::Quote(std::string_view identifier) {
  std::string quoted = "\"";
  for (char c : identifier) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string OutsideDb::TableReference(const std::string& schema, const std::string& table) {
  return schema.empty() ? Quote(table) : Quote(schema) + "." + Quote(table);
}

// Hands back whatever work returns. A SOCI error is logged with the statement before it is
// rethrown as OutsideDbError; a type mismatch is rethrown without a log entry, and other
// exceptions pass through.
template <typename Work>
auto OutsideDb::Guarded(const std::string& statement, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const soci::soci_error& e) {
    CNFLogAv log(kProgram, "OutsideDb::Guarded");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, engine_ + " rejected \"" + statement + "\": " + e.what());
    throw OutsideDbError(engine_, e.get_error_message());
  } catch (const std::bad_cast&) {
    throw OutsideDbError(engine_, "a column's value has a type that cannot be read");
  }
}

const std::vector<OutsideColumn>& OutsideDb::Columns(const std::string& schema, const std::string& table) {
  const std::string reference = TableReference(schema, table);
  // The quoted reference is the cache key. A table found here is not asked about again, so later
  // changes to its columns are not seen through this object.
  for (const auto& [known, columns] : columns_)
    if (known == reference) return columns;
  // The condition matches no row, yet the database still describes the columns of the result.
  const std::string statement = "SELECT * FROM " + reference + " WHERE 1 = 0";
  std::vector<OutsideColumn> columns = Guarded(statement, [&] {
    soci::row row;
    soci::statement query = (session_.prepare << statement, soci::into(row));
    // SOCI fills in the row's column properties during execution, so names and types can be read
    // although no data arrived.
    query.execute(true);
    std::vector<OutsideColumn> found;
    for (std::size_t i = 0; i < row.size(); ++i)
      found.push_back({row.get_properties(i).get_name(), TypeCode(row.get_properties(i).get_data_type())});
    return found;
  });
  // Reached only when the query succeeded, so a failed one leaves no entry and the next call asks
  // again.
  columns_.emplace_back(reference, std::move(columns));
  return columns_.back().second;
}

std::optional<OutsideColumn> OutsideDb::FindColumn(const std::string& schema, const std::string& table,
                                                   const std::string& name) {
  // An exact match wins over one that differs in case: with columns "ID" and "id", "id" finds the
  // second, while "Id" finds whichever the table lists first.
  const std::vector<OutsideColumn>& columns = Columns(schema, table);
  for (const OutsideColumn& column : columns)
    if (column.name == name) return column;
  for (const OutsideColumn& column : columns)
    if (SameIgnoringCase(column.name, name)) return column;
  return std::nullopt;
}

std::vector<OutsideRow> OutsideDb::Select(const std::string& statement, const std::vector<OutsideValue>& values,
                                          size_t limit) {
  return Guarded(statement, [&] {
    // The buffers and the row are declared before the statement so that they are destroyed after
    // it, as it refers to them.
    std::vector<std::string> texts;
    std::vector<int> integers;
    std::vector<soci::indicator> indicators;
    soci::row row;
    soci::statement query(session_);
    // Values and the row must be registered before define_and_bind, which attaches them to the
    // prepared statement; values match the placeholders by position.
    BindValues(query, values, texts, integers, indicators);
    query.exchange(soci::into(row));
    query.alloc();
    query.prepare(statement);
    query.define_and_bind();
    std::vector<OutsideRow> rows;
    // The first execute also fetches the first row and tells whether there was one. A limit of 0
    // takes all rows; with a limit of 2, a third row is fetched but not kept.
    for (bool more = query.execute(true); more && (limit == 0 || rows.size() < limit); more = query.fetch()) {
      OutsideRow result;
      for (std::size_t i = 0; i < row.size(); ++i) {
        result.names.push_back(row.get_properties(i).get_name());
        result.values.push_back(ValueText(row, i));
      }
      rows.push_back(std::move(result));
    }
    return rows;
  });
}

// Follows the same order of binding and preparing as Select, but without a row to fill. It opens
// no transaction of its own.
long long OutsideDb::Execute(const std::string& statement, const std::vector<OutsideValue>& values) {
  return Guarded(statement, [&] {
    std::vector<std::string> texts;
    std::vector<int> integers;
    std::vector<soci::indicator> indicators;
    soci::statement command(session_);
    BindValues(command, values, texts, integers, indicators);
    command.alloc();
    command.prepare(statement);
    command.define_and_bind();
    command.execute(true);
    // The count belongs to the execution just done, so it is read while the statement still
    // exists.
    return command.get_affected_rows();
  });
}
