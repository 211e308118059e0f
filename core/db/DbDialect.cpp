/*
 * Builds the SQL fragments that SQLite and PostgreSQL spell differently, so that callers can write
 * one statement for both. Each method returns text and runs nothing; the engine held by the object
 * picks the spelling. Expressions, table names and column names are joined in as they are given,
 * so they must already be valid SQL, while values belong in placeholders. The helpers at the top
 * supply unit names, date parts and list joining to the public methods.
 */
#include "DbDialect.h"

#include "DbSettings.h"

namespace {

// Prefix and suffix go around each item and the separator only between items: a and b with ", "
// and ":" give ":a, :b". An empty list gives an empty text.
std::string Join(const std::vector<std::string>& items, const std::string& separator, const std::string& prefix = "",
                 const std::string& suffix = "") {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += separator;
    text += prefix + item + suffix;
  }
  return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains the searched text
  // is not expanded again. The searched text must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

const char* SqliteUnitName(DbDialect::Unit unit) {
  switch (unit) {
    case DbDialect::Unit::Second:
      return " seconds";
    case DbDialect::Unit::Minute:
      return " minutes";
    case DbDialect::Unit::Hour:
      return " hours";
    case DbDialect::Unit::Day:
      return " days";
    // SQLite has no week modifier, so weeks are counted in days here and AddInterval multiplies
    // the amount by 7. The two must stay together.
    case DbDialect::Unit::Week:
      return " days";
    case DbDialect::Unit::Month:
      return " months";
    case DbDialect::Unit::Year:
      return " years";
  }
  return " days";
}

// These are whole intervals of one unit, which AddInterval multiplies by the amount; a week needs
// no conversion here.
const char* PostgresUnitName(DbDialect::Unit unit) {
  switch (unit) {
    case DbDialect::Unit::Second:
      return "1 second";
    case DbDialect::Unit::Minute:
      return "1 minute";
    case DbDialect::Unit::Hour:
      return "1 hour";
    case DbDialect::Unit::Day:
      return "1 day";
    case DbDialect::Unit::Week:
      return "1 week";
    case DbDialect::Unit::Month:
      return "1 month";
    case DbDialect::Unit::Year:
      return "1 year";
  }
  return "1 day";
}

// Monday-based weekday of 1 January (0 Monday … 6 Sunday) and day of year, per engine.
std::string SqliteWeek(const std::string& e) {
  // Week 1 starts on 1 January and each Monday starts the next one, so this is not the ISO week.
  // %w counts from Sunday as 0, and adding 6 modulo 7 makes Monday 0. If 1 January is a Sunday,
  // its offset is 6: that day gives (0 + 6) / 7 + 1 = 1 and the next day (1 + 6) / 7 + 1 = 2.
  return "((CAST(strftime('%j', " + e + ") AS INTEGER) - 1 + (CAST(strftime('%w', date(" + e +
         ", 'start of year')) AS INTEGER) + 6) % 7) / 7 + 1)";
}

std::string PostgresWeek(const std::string& e) {
  // Gives the same numbers as SqliteWeek. ISODOW runs from 1 for Monday to 7 for Sunday, so
  // subtracting 1 yields the same offset of 0 to 6.
  return "((CAST(EXTRACT(DOY FROM " + e + ") AS INTEGER) - 1 + CAST(EXTRACT(ISODOW FROM date_trunc('year', " + e +
         ")) AS INTEGER) - 1) / 7 + 1)";
}

std::string SqlitePart(DbDialect::Part part, const std::string& e) {
  auto field = [&](const char* format) {
    // strftime returns text such as "03"; the cast makes it the number 3, so parts compare as
    // numbers on both engines.
    return "CAST(strftime('" + std::string(format) + "', " + e + ") AS INTEGER)";
  };
  switch (part) {
    case DbDialect::Part::Year:
      return field("%Y");
    case DbDialect::Part::Month:
      return field("%m");
    case DbDialect::Part::Day:
      return field("%d");
    case DbDialect::Part::Hour:
      return field("%H");
    case DbDialect::Part::Minute:
      return field("%M");
    case DbDialect::Part::Second:
      return field("%S");
    case DbDialect::Part::DayOfYear:
      return field("%j");
    case DbDialect::Part::Weekday:
      // Turns SQLite's Sunday 0 into 7 and leaves Monday at 1, to agree with PostgreSQL's ISODOW:
      // (0 + 6) % 7 + 1 = 7 and (1 + 6) % 7 + 1 = 1.
      return "((" + field("%w") + " + 6) % 7 + 1)";
    case DbDialect::Part::Week:
      return SqliteWeek(e);
  }
  return field("%Y");
}

// EXTRACT needs a typed date or time, so the expression must come in already cast, as DatePart
// does.
std::string PostgresPart(DbDialect::Part part, const std::string& e) {
  auto field = [&](const char* name) { return "CAST(EXTRACT(" + std::string(name) + " FROM " + e + ") AS INTEGER)"; };
  switch (part) {
    case DbDialect::Part::Year:
      return field("YEAR");
    case DbDialect::Part::Month:
      return field("MONTH");
    case DbDialect::Part::Day:
      return field("DAY");
    case DbDialect::Part::Hour:
      return field("HOUR");
    case DbDialect::Part::Minute:
      return field("MINUTE");
    case DbDialect::Part::Second:
      return field("SECOND");
    case DbDialect::Part::DayOfYear:
      return field("DOY");
    case DbDialect::Part::Weekday:
      return field("ISODOW");
    case DbDialect::Part::Week:
      return PostgresWeek(e);
  }
  return field("YEAR");
}

}  // namespace

bool DbDialect::IsSqlite() const { return engine_ == DbEngine::SQLite; }

std::string DbDialect::Limit(int rows) const { return " LIMIT " + std::to_string(rows); }

// Both forms give local time in whole seconds. On PostgreSQL this is the time at which the
// transaction began, so it stays the same for all statements of one transaction.
std::string DbDialect::Now() const { return IsSqlite() ? "datetime('now', 'localtime')" : "LOCALTIMESTAMP(0)"; }

std::string DbDialect::AddInterval(const std::string& expr, Unit unit, const std::string& amount) const {
  // Months and years leave SQLite's datetime path because its own month modifier turns 31 January
  // plus one month into a day in March, while PostgreSQL stops at the end of February. Years
  // become months, so 2 years are passed as 2 * 12.
  if (IsSqlite() && (unit == Unit::Month || unit == Unit::Year)) {
    std::string months = "CAST(" + amount + " AS INTEGER)" + (unit == Unit::Year ? " * 12" : "");
    return "varn_add_months(" + expr + ", " + months + ")";
  }
  if (IsSqlite()) {
    // Two weeks become 2 * 7 followed by " days". The parentheses around the count are needed
    // because || binds tighter than * in SQLite and would otherwise join the 7 to the unit first.
    std::string count = "CAST(" + amount + " AS INTEGER)" + (unit == Unit::Week ? " * 7" : "");
    return "datetime(" + expr + ", (" + count + ") || '" + SqliteUnitName(unit) + "')";
  }
  return "(CAST(" + expr + " AS TIMESTAMP(0)) + CAST(" + amount + " AS INTEGER) * INTERVAL '" + PostgresUnitName(unit) +
         "')";
}

std::string DbDialect::DatePart(Part part, const std::string& expr) const {
  return IsSqlite() ? SqlitePart(part, expr) : PostgresPart(part, "CAST(" + expr + " AS TIMESTAMP)");
}

std::string DbDialect::DateOf(const std::string& expr) const {
  return IsSqlite() ? "date(" + expr + ")" : "CAST(" + expr + " AS DATE)";
}

// SQLite: six days back, then forward to the next Monday (the same day when it is one).
std::string DbDialect::WeekStart(const std::string& expr) const {
  // From Wednesday the 10th, six days back is Thursday the 4th and the next Monday is the 8th;
  // from Sunday the 14th it lands on Monday the 8th and stays. PostgreSQL's date is formatted as
  // text so that both engines return the same YYYY-MM-DD form.
  return IsSqlite() ? "date(" + expr + ", '-6 days', 'weekday 1')"
                    : "to_char(date_trunc('week', CAST(" + expr + " AS TIMESTAMP)), 'YYYY-MM-DD')";
}

std::string DbDialect::MonthStart(const std::string& expr) const {
  return IsSqlite() ? "date(" + expr + ", 'start of month')"
                    : "to_char(date_trunc('month', CAST(" + expr + " AS TIMESTAMP)), 'YYYY-MM-DD')";
}

// The pattern is an SQL expression, usually a placeholder. Backslash is named as the escape
// character because LikeContains writes it and SQLite has none by default.
std::string DbDialect::ILike(const std::string& expr, const std::string& pattern) const {
  if (IsSqlite()) return "(lower(" + expr + ") LIKE lower(" + pattern + ") ESCAPE '\\')";
  return "(" + expr + " ILIKE " + pattern + " ESCAPE '\\')";
}

std::string DbDialect::LikeContains(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    // Escapes the wildcards and the escape character itself, so they match literally: 50% becomes
    // %50\%%. The result is a value to bind, not SQL text.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// Builds the part that Upsert and InsertIfAbsent share and stops after DO. Table t with key k and
// value v gives INSERT INTO t (k, v) VALUES (:k, :v) ON CONFLICT (k) DO. Column names double as
// placeholder names, so they must be plain and unquoted, and the keys need a unique constraint or
// index that covers exactly them.
std::string DbDialect::InsertOnConflict(const std::string& table, const std::vector<std::string>& keys,
                                        const std::vector<std::string>& values) const {
  std::vector<std::string> columns = keys;
  columns.insert(columns.end(), values.begin(), values.end());
  return "INSERT INTO " + table + " (" + Join(columns, ", ") + ") VALUES (" + Join(columns, ", ", ":") +
         ") ON CONFLICT (" + Join(keys, ", ") + ") DO ";
}

std::string DbDialect::Upsert(const std::string& table, const std::vector<std::string>& keys,
                              const std::vector<std::string>& values) const {
  // Without value columns the SET list would be empty, which is not valid SQL, so an existing row
  // is then simply kept.
  if (values.empty()) return InsertIfAbsent(table, keys, values);
  std::vector<std::string> sets;
  // excluded is the row that the INSERT tried to add, so each value column takes the new value
  // without being bound a second time.
  for (const auto& value : values) sets.push_back(value + " = excluded." + value);
  return InsertOnConflict(table, keys, values) + "UPDATE SET " + Join(sets, ", ");
}

std::string DbDialect::InsertIfAbsent(const std::string& table, const std::vector<std::string>& keys,
                                      const std::vector<std::string>& values) const {
  return InsertOnConflict(table, keys, values) + "NOTHING";
}

std::string DbDialect::IdentityColumn() const {
  // SQLite ties a column to its row ID only when the type is exactly INTEGER. BY DEFAULT lets
  // PostgreSQL accept an explicit ID too, as SQLite does.
  return IsSqlite() ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
}

std::string DbDialect::TimestampType() const { return IsSqlite() ? "TIMESTAMP" : "TIMESTAMP(0)"; }

// Replaces the markers in a schema text that is written once for both engines; other text in
// braces stays as it is.
std::string DbDialect::ExpandDdl(const std::string& ddl) const {
  std::string text = ddl;
  ReplaceAll(text, "{IDENTITY}", IdentityColumn());
  ReplaceAll(text, "{TIMESTAMP}", TimestampType());
  // SQLite's indexes hold NULLs first already and take no such words.
  ReplaceAll(text, "{NULLS_FIRST}", IsSqlite() ? "" : " NULLS FIRST");
  return text;
}

// The unary plus leaves the value alone but keeps SQLite from using an index on that column.
// PostgreSQL gets the expression unchanged.
std::string DbDialect::Unindexed(const std::string& expr) const { return IsSqlite() ? "+" + expr : expr; }

// The lock lasts until the transaction ends, so it has to be taken inside one. The function
// returns void, and the outer SELECT 1 gives LockForSetup an integer to read. An empty text means
// that there is nothing to run.
std::string DbDialect::MigrationLock() const {
  return IsSqlite() ? "" : "SELECT 1 FROM (SELECT pg_advisory_xact_lock(74120001)) AS schema_lock";
}

// Its key differs from those of the other two locks, so holders of different locks do not wait for
// one another.
std::string DbDialect::AccountsLock() const {
  return IsSqlite() ? "" : "SELECT 1 FROM (SELECT pg_advisory_xact_lock(74120002)) AS accounts_lock";
}

std::string DbDialect::EntitiesLock() const {
  return IsSqlite() ? "" : "SELECT 1 FROM (SELECT pg_advisory_xact_lock(74120003)) AS entities_lock";
}
