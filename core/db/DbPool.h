#pragma once
// The connections of one process to one database, opened at start (one per online core
// unless the settings name another number) and lent one at a time: a session borrows one
// for a call or a transaction, never while it waits for the browser. Borrow() waits while
// every connection is lent; a connection found broken when it comes back, or when it is
// borrowed after waiting idle, is dropped and a new one opened in its place. Thread-safe.
// An idle connection is asked for a round trip only when it has been idle for
// kRoundTripAfter or something came from its server meanwhile; one just given back is lent
// at once.

#include "DbLease.h"
#include "DbSettings.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class DbPool : public std::enable_shared_from_this<DbPool> {
 public:
  static constexpr std::chrono::seconds kRoundTripAfter{5};

  // Opens `size` connections (at least one); throws DbError when the first cannot be opened.
  static std::shared_ptr<DbPool> Open(const DbSettings& settings, std::size_t size);
  // The process's pool for these settings, opened with SizeFor(settings) connections when no
  // client holds one yet; it closes when the last holder lets it go.
  static std::shared_ptr<DbPool> Shared(const DbSettings& settings);
  // The settings' number of connections, or the online cores when it is 0.
  static std::size_t SizeFor(const DbSettings& settings);

  ~DbPool();
  DbPool(const DbPool&) = delete;
  DbPool& operator=(const DbPool&) = delete;

  // A free connection, else a new one while fewer than size() are open, else waits for one
  // to come back. Throws DbError when none can be opened, or none comes back within the
  // settings' busy timeout.
  DbLease Borrow();

  const DbSettings& settings() const { return settings_; }
  std::size_t size() const { return size_; }
  // Connections open now, lent or free.
  std::size_t open() const;
  std::size_t idle() const;
  // False after opening a connection failed, until one opens again.
  bool healthy() const;

 private:
  struct Private {};

 public:
  DbPool(Private, const DbSettings& settings, std::size_t size);

 private:
  std::unique_ptr<DbConnection> TakeIdle(std::unique_lock<std::mutex>& lock);
  std::unique_ptr<DbConnection> OpenOne(std::unique_lock<std::mutex>& lock);
  DbLease Lend(std::unique_ptr<DbConnection> connection);
  void GiveBack(DbConnection* connection);

  const DbSettings settings_;
  const std::size_t size_;
  mutable std::mutex mutex_;
  std::condition_variable returned_;
  struct Idle {
    std::unique_ptr<DbConnection> connection;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<Idle> idle_;
  std::size_t open_ = 0;
  bool healthy_ = true;
};
