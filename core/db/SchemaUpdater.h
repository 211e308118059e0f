#pragma once
// Brings the system schema to the version this program knows, one migration per write
// transaction, and refuses a database whose schema is newer (writing nothing to it).
// Safe when several programs start at once: each migration re-reads the version under lock.

#include "SchemaMigration.h"

#include <vector>

class DbConnection;

class SchemaUpdater {
 public:
  explicit SchemaUpdater(DbConnection& connection, const std::vector<SchemaMigration>& migrations = SchemaMigrations());

  // 0 for a database without the version table.
  int CurrentVersion();
  int KnownVersion() const;
  // Applies what is missing; throws DbError when the database is newer or a step fails.
  void Update();

  static constexpr const char* kVersionParam = "qmv_system_database_version";

 private:
  void Apply(const SchemaMigration& migration);
  void CheckNotNewer(int current) const;

  DbConnection& connection_;
  const std::vector<SchemaMigration>& migrations_;
};
