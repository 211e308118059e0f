#pragma once
// A scoped transaction: rolled back unless Commit() is called. Write transactions take the
// write lock at once (SQLite BEGIN IMMEDIATE), so two programs never deadlock upgrading a
// read lock, and waiting happens in the busy timeout instead of failing with "locked".

class DbConnection;

class DbTransaction {
 public:
  enum class Kind { Read, Write };

  explicit DbTransaction(DbConnection& connection, Kind kind = Kind::Write);
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  void Commit();

 private:
  DbConnection& connection_;
  bool open_ = false;
};
