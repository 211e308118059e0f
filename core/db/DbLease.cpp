/*
 * Passes a lease's calls on to the connection it shares; the accessors use that pointer unchecked,
 * so an empty or released lease must not reach them.
 */
#include "DbLease.h"

#include "DbConnection.h"

DbLease DbLease::Of(DbConnection& connection) {
  // The empty deleter leaves the connection with its owner when the last copy ends.
  return DbLease(std::shared_ptr<DbConnection>(&connection, [](DbConnection*) {}));
}

DbLease::Watch DbLease::watch() const {
  Watch watch;
  watch.connection_ = connection_;
  return watch;
}

soci::session& DbLease::sql() const { return connection_->sql(); }

DbEngine DbLease::engine() const { return connection_->engine(); }

const DbDialect& DbLease::dialect() const { return connection_->dialect(); }

const DbSettings& DbLease::settings() const { return connection_->settings(); }

void DbLease::Execute(const std::string& statement) const { connection_->Execute(statement); }
