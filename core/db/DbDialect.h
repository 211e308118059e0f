#pragma once
// SQL fragments that differ between SQLite and PostgreSQL, so that queries written for the
// other engine's T-SQL (TOP, GETDATE, DATEADD, DATEPART, identity columns) are written once.
// Every fragment takes SQL expressions (column names or ":param" placeholders), never values.

#include <string>
#include <vector>

enum class DbEngine;

class DbDialect {
 public:
  enum class Unit { Second, Minute, Hour, Day, Week, Month, Year };
  // Week: weeks start on Monday and week 1 holds 1 January. Weekday: 1 Monday … 7 Sunday.
  enum class Part { Year, Month, Day, Hour, Minute, Second, Weekday, Week, DayOfYear };

  explicit DbDialect(DbEngine engine) : engine_(engine) {}

  // The expression where no index may serve it on SQLite, which without statistics takes any
  // index of a condition, even one that leaves every row to sort; as it is on PostgreSQL,
  // which weighs its indexes by its statistics.
  std::string Unindexed(const std::string& expr) const;
  // TOP n: appended after ORDER BY.
  std::string Limit(int rows) const;
  // GETDATE(): the local time, to the second.
  std::string Now() const;
  // DATEADD(unit, amount, expr); amount is an integer SQL expression.
  std::string AddInterval(const std::string& expr, Unit unit, const std::string& amount) const;
  // DATEPART(part, expr) as an integer.
  std::string DatePart(Part part, const std::string& expr) const;
  // CONVERT(date, expr): the day, as a comparable value.
  std::string DateOf(const std::string& expr) const;
  // The date of the Monday of expr's week (weeks start on Monday) as the text "YYYY-MM-DD",
  // the same on both engines (it sorts and groups as the date does).
  std::string WeekStart(const std::string& expr) const;
  // The date of the first day of expr's month, as the text "YYYY-MM-DD".
  std::string MonthStart(const std::string& expr) const;
  // expr LIKE pattern without regard to case (the pattern is an SQL expression, with "\" as
  // its escape character; see LikeContains).
  std::string ILike(const std::string& expr, const std::string& pattern) const;
  // A pattern that finds text anywhere, with the LIKE wildcards in it escaped.
  static std::string LikeContains(const std::string& text);
  // INSERT … or UPDATE on a key conflict; placeholders are ":" + column name.
  std::string Upsert(const std::string& table, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values) const;
  // INSERT … unless a row with the same keys exists.
  std::string InsertIfAbsent(const std::string& table, const std::vector<std::string>& keys,
                             const std::vector<std::string>& values) const;
  // Column definition of a generated integer key; read the new id with RETURNING.
  std::string IdentityColumn() const;
  std::string TimestampType() const;
  // Replaces {IDENTITY} and {TIMESTAMP} in a DDL text.
  std::string ExpandDdl(const std::string& ddl) const;
  // A statement that serialises schema changes between programs inside a write transaction,
  // or empty when the write transaction itself does (SQLite).
  std::string MigrationLock() const;
  // The same for writers of user accounts (empty on SQLite, whose write transactions exclude
  // one another).
  std::string AccountsLock() const;
  // The same for writers of entities and their user links; taken after AccountsLock when a
  // writer needs both.
  std::string EntitiesLock() const;

 private:
  bool IsSqlite() const;
  std::string InsertOnConflict(const std::string& table, const std::vector<std::string>& keys,
                               const std::vector<std::string>& values) const;

  DbEngine engine_;
};
