#include "DbPool.h"

#include "DbConnection.h"
#include "DbError.h"

#include <unistd.h>

#include <common/SuspendHolds.h>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>

namespace {

// The pools of this process by database; a pool lives while some client holds it.
class PoolRegistry {
 public:
  static PoolRegistry& Instance() {
    static PoolRegistry* registry = new PoolRegistry;  // outlives clients of static objects
    return *registry;
  }

  std::shared_ptr<DbPool> Find(const DbSettings& settings) {
    std::lock_guard lock(mutex_);
    return pools_[Key(settings)].lock();
  }

  std::shared_ptr<DbPool> FindOrOpen(const DbSettings& settings) {
    if (auto found = Find(settings)) return found;
    // One opening at a time, so that clients starting together share one pool.
    std::lock_guard opening(opening_);
    if (auto found = Find(settings)) return found;
    auto pool = DbPool::Open(settings, DbPool::SizeFor(settings));
    std::lock_guard lock(mutex_);
    pools_[Key(settings)] = pool;
    return pool;
  }

 private:
  static std::string Key(const DbSettings& settings) {
    std::string where = settings.postgres_connection;
    if (settings.engine == DbEngine::SQLite) {
      std::error_code ignored;
      where = std::filesystem::absolute(settings.sqlite_path, ignored).lexically_normal().string();
    }
    return std::to_string(static_cast<int>(settings.engine)) + "|" + std::to_string(settings.busy_timeout_ms) + "|" +
           std::to_string(settings.pool_size) + "|" + where;
  }

  std::mutex opening_;
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<DbPool>> pools_;
};

}  // namespace

std::shared_ptr<DbPool> DbPool::Open(const DbSettings& settings, std::size_t size) {
  auto pool = std::make_shared<DbPool>(Private{}, settings, size);
  std::unique_lock lock(pool->mutex_);
  // One connection at start; the others are opened when borrowers need them at once, so that
  // many programs on one database server hold only the connections they use.
  pool->idle_.push_back({pool->OpenOne(lock), std::chrono::steady_clock::now()});
  return pool;
}

std::shared_ptr<DbPool> DbPool::Shared(const DbSettings& settings) {
  return PoolRegistry::Instance().FindOrOpen(settings);
}

std::size_t DbPool::SizeFor(const DbSettings& settings) {
  if (settings.pool_size > 0) return static_cast<std::size_t>(settings.pool_size);
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

DbPool::DbPool(Private, const DbSettings& settings, std::size_t size)
    : settings_(settings), size_(size > 0 ? size : 1) {}

DbPool::~DbPool() = default;

DbLease DbPool::Borrow() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.busy_timeout_ms);
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty())
      if (std::unique_ptr<DbConnection> connection = TakeIdle(lock)) return Lend(std::move(connection));
    if (open_ < size_) return Lend(OpenOne(lock));
    if (returned_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() && open_ >= size_)
      throw DbError("No database connection came free within " + std::to_string(settings_.busy_timeout_ms) +
                    " ms (all " + std::to_string(size_) + " are lent)");
  }
}

// An idle connection that the server ended meanwhile (a restart) is dropped here, before a
// caller gets it; nullptr when every idle one was dead. The check runs without the lock held,
// the connection counted as open meanwhile. A server that ends a connection says so on it,
// which a glance at the socket sees; the round trip is for connections idle long enough that
// their server may have gone without a word (a host down, a network cut).
std::unique_ptr<DbConnection> DbPool::TakeIdle(std::unique_lock<std::mutex>& lock) {
  while (!idle_.empty()) {
    Idle taken = std::move(idle_.back());
    idle_.pop_back();
    std::unique_ptr<DbConnection> connection = std::move(taken.connection);
    lock.unlock();
    const bool recent = std::chrono::steady_clock::now() - taken.since < kRoundTripAfter;
    const bool alive = (recent && connection->IsQuiet()) || connection->IsAlive();
    if (!alive) {
      std::cerr << "DbPool: an idle connection to " << settings_.Describe() << " was found broken and dropped\n";
      connection.reset();
    }
    lock.lock();
    if (alive) return connection;
    --open_;
    returned_.notify_one();
  }
  return nullptr;
}

// Opens without the lock held, the place counted as open meanwhile.
std::unique_ptr<DbConnection> DbPool::OpenOne(std::unique_lock<std::mutex>& lock) {
  ++open_;
  lock.unlock();
  try {
    auto connection = std::make_unique<DbConnection>(settings_);
    lock.lock();
    healthy_ = true;
    return connection;
  } catch (...) {
    lock.lock();
    --open_;
    healthy_ = false;
    returned_.notify_one();
    throw;
  }
}

DbLease DbPool::Lend(std::unique_ptr<DbConnection> connection) {
  SuspendHolds::Add();
  std::shared_ptr<DbPool> self = shared_from_this();
  return DbLease(
      std::shared_ptr<DbConnection>(connection.release(), [self](DbConnection* lent) { self->GiveBack(lent); }));
}

void DbPool::GiveBack(DbConnection* lent) {
  SuspendHolds::Remove();
  std::unique_ptr<DbConnection> connection(lent);
  const bool usable = connection->MakeReady();
  if (!usable) {
    std::cerr << "DbPool: a broken connection to " << settings_.Describe() << " was dropped\n";
    connection.reset();
  }
  std::lock_guard lock(mutex_);
  if (usable)
    idle_.push_back({std::move(connection), std::chrono::steady_clock::now()});
  else
    --open_;
  returned_.notify_one();
}

std::size_t DbPool::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::size_t DbPool::idle() const {
  std::lock_guard lock(mutex_);
  return idle_.size();
}

bool DbPool::healthy() const {
  std::lock_guard lock(mutex_);
  return healthy_;
}
