#include "DbTransaction.h"

#include "DbConnection.h"

#include <iostream>

DbTransaction::DbTransaction(DbConnection& connection, Kind kind) : connection_(connection) {
  bool immediate = kind == Kind::Write && connection.engine() == DbEngine::SQLite;
  connection_.Execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  open_ = true;
}

DbTransaction::~DbTransaction() {
  if (!open_) return;
  try {
    connection_.Execute("ROLLBACK");
  } catch (const std::exception& e) {
    std::cerr << "DbTransaction: rollback failed: " << e.what() << "\n";
  }
}

void DbTransaction::Commit() {
  connection_.Execute("COMMIT");
  open_ = false;
}
