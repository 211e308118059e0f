#pragma once
// A scoped transaction: rolled back unless Commit() is called. It holds its connection's
// lease from the beginning to the commit or rollback. Write transactions take the write lock
// at once (SQLite BEGIN IMMEDIATE), so two programs never deadlock upgrading a read lock,
// and waiting happens in the busy timeout instead of failing with "locked".

#include "DbLease.h"

class DbTransaction {
 public:
  enum class Kind { Read, Write };

  explicit DbTransaction(DbLease lease, Kind kind = Kind::Write);
  // A connection the caller owns and keeps open for the transaction's life.
  explicit DbTransaction(DbConnection& connection, Kind kind = Kind::Write);
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  void Commit();

 private:
  DbLease lease_;
};
