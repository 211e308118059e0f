#pragma once
// One connection lent by a DbPool (or wrapped around a connection the caller owns). Copies
// share the loan; the connection goes back to its pool when the last copy ends. A lease is
// used and dropped on the thread that borrowed it, and never held while a page's fiber waits
// for the browser.

#include "DbSettings.h"

#include <memory>
#include <string>

class DbConnection;
class DbDialect;
namespace soci {
class session;
}

class DbLease {
 public:
  DbLease() = default;
  // A connection outside any pool; the caller keeps it open for the lease's life.
  static DbLease Of(DbConnection& connection);

  explicit operator bool() const { return static_cast<bool>(connection_); }
  DbConnection& operator*() const { return *connection_; }
  DbConnection* operator->() const { return connection_.get(); }

  soci::session& sql() const;
  DbEngine engine() const;
  const DbDialect& dialect() const;
  const DbSettings& settings() const;
  void Execute(const std::string& statement) const;

  // Ends this copy's share of the loan.
  void Release() { connection_.reset(); }

  // Sees a lease without keeping it: Lock() gives it again while some copy still holds it.
  class Watch {
   public:
    DbLease Lock() const { return DbLease(connection_.lock()); }
    bool expired() const { return connection_.expired(); }

   private:
    friend class DbLease;
    std::weak_ptr<DbConnection> connection_;
  };
  Watch watch() const;

 private:
  friend class DbPool;
  explicit DbLease(std::shared_ptr<DbConnection> connection) : connection_(std::move(connection)) {}

  std::shared_ptr<DbConnection> connection_;
};
