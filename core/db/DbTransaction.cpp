#include "DbTransaction.h"

#include <iostream>

DbTransaction::DbTransaction(DbLease lease, Kind kind) : lease_(std::move(lease)) {
  bool immediate = kind == Kind::Write && lease_.engine() == DbEngine::SQLite;
  lease_.Execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

DbTransaction::DbTransaction(DbConnection& connection, Kind kind) : DbTransaction(DbLease::Of(connection), kind) {}

DbTransaction::~DbTransaction() {
  if (!lease_) return;
  try {
    lease_.Execute("ROLLBACK");
  } catch (const std::exception& e) {
    std::cerr << "DbTransaction: rollback failed: " << e.what() << "\n";
  }
}

// A failed commit keeps the lease, so that the transaction is rolled back at scope end.
void DbTransaction::Commit() {
  lease_.Execute("COMMIT");
  lease_.Release();
}
