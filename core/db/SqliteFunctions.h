#pragma once
// SQL functions of our own that SQLite lacks, registered on every SQLite connection.

struct sqlite3;

// varn_add_months(time, n): the time text n months later, the day clamped to the last day of
// the target month as T-SQL and PostgreSQL do (SQLite's own "+n months" runs over into the
// next month: 31 January + 1 month would be 3 March). NULL for a text that is no date.
void RegisterSqliteFunctions(sqlite3* connection);
