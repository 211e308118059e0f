/*
 * Compares the highest version recorded in the database with the last entry of the migration list
 * and runs the missing steps in list order. Update makes a first check without the lock, then
 * Apply repeats it for each migration inside a transaction, because the first answer may be stale
 * by then. A migration's statements, its version row and the copy of the version in qmv_params are
 * committed together.
 */
#include "SchemaUpdater.h"

#include "DbCatalog.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DbTime.h"
#include "DbTransaction.h"

namespace {

constexpr const char* kVersionTable = "varn_schema_version";

}  // namespace

SchemaUpdater::SchemaUpdater(DbConnection& connection, const std::vector<SchemaMigration>& migrations)
    : connection_(connection), migrations_(migrations) {}

// Reads only the last entry, so the list must be in ascending order of version.
int SchemaUpdater::KnownVersion() const { return migrations_.empty() ? 0 : migrations_.back().version; }

int SchemaUpdater::CurrentVersion() {
  // A new database has no version table, and selecting from it would fail, so the catalogue is
  // asked first.
  if (DbCatalog(connection_).FindTable(kVersionTable).empty()) return 0;
  int version = 0;
  // MAX over an empty table still returns one row, holding NULL; the indicator turns that into
  // version 0.
  soci::indicator indicator = soci::i_null;
  try {
    connection_.sql() << "SELECT MAX(version) FROM varn_schema_version", soci::into(version, indicator);
  } catch (const soci::soci_error& e) {
    throw DbError(e.get_error_message());
  }
  return indicator == soci::i_ok ? version : 0;
}

void SchemaUpdater::CheckNotNewer(int current) const {
  if (current <= KnownVersion()) return;
  throw DbError("The database schema has version " + std::to_string(current) + ", newer than version " +
                std::to_string(KnownVersion()) +
                " that this program knows; install the newer program. Nothing was changed.");
}

void SchemaUpdater::Update() {
  int current = CurrentVersion();
  CheckNotNewer(current);
  for (const auto& migration : migrations_) {
    // With current 3 and migrations 1 to 5, only 4 and 5 reach Apply.
    if (migration.version > current) Apply(migration);
  }
}

void SchemaUpdater::Apply(const SchemaMigration& migration) {
  DbTransaction transaction(connection_);
  connection_.LockForSetup();
  connection_.Execute(connection_.dialect().ExpandDdl(
      "CREATE TABLE IF NOT EXISTS varn_schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
      "applied {TIMESTAMP} NOT NULL)"));
  // Another program may have applied it while this one waited for the lock.
  int current = CurrentVersion();
  CheckNotNewer(current);
  // If Update saw version 3 and another program has since reached 5, migration 4 ends here without
  // running its statements again.
  if (current >= migration.version) return;
  try {
    for (const auto& statement : migration.statements) connection_.sql() << connection_.dialect().ExpandDdl(statement);
    std::tm now = NowLocalTm();
    std::string version = std::to_string(migration.version);
    std::string property = kVersionParam;
    connection_.sql() << "INSERT INTO varn_schema_version (version, name, applied) VALUES (:v, :n, :a)",
        soci::use(migration.version, "v"), soci::use(migration.name, "n"), soci::use(now, "a");
    // Runs after the migration's own statements, so qmv_params must exist by the end of the first
    // migration.
    connection_.sql() << connection_.dialect().Upsert("qmv_params", {"property"}, {"value"}),
        soci::use(property, "property"), soci::use(version, "value");
  } catch (const soci::soci_error& e) {
    throw DbError("Schema migration " + std::to_string(migration.version) + " (" + migration.name +
                  ") failed: " + e.get_error_message());
  }
  transaction.Commit();
}
