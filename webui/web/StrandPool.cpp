#include "StrandPool.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace webui {
namespace {

// How long a thread beyond the spare ones stays idle before it ends: long enough that a
// burst of blocking handlers does not start and stop threads on every request.
constexpr std::chrono::seconds kIdleLinger{5};

std::size_t cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

StrandPool::StrandPool(std::size_t maxThreads) : maxThreads_(std::max<std::size_t>(1, maxThreads)) {
  std::lock_guard lock(mutex_);
  growIfShort();
}

StrandPool::~StrandPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  ready_.notify_all();
  ended_.wait(lock, [this] { return threads_ == 0; });
}

StrandPool& StrandPool::shared() {
  // Deliberately never destroyed: a session destroyed during the process' exit still
  // closes its strand on this pool.
  static StrandPool* pool = new StrandPool();
  return *pool;
}

void StrandPool::schedule(std::function<void()> turn) {
  std::lock_guard lock(mutex_);
  turns_.push_back(std::move(turn));
  growIfShort();
  ready_.notify_one();
}

void StrandPool::setMaxThreads(std::size_t maxThreads) {
  std::lock_guard lock(mutex_);
  maxThreads_ = std::max<std::size_t>(1, maxThreads);
  growIfShort();
}

std::size_t StrandPool::maxThreads() const {
  std::lock_guard lock(mutex_);
  return maxThreads_;
}

std::size_t StrandPool::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

std::size_t StrandPool::spareWanted() const { return std::min(cores(), maxThreads_); }

// Called with the mutex held. Busy threads may all be blocked in handlers, so the free
// ones are counted apart from them.
void StrandPool::growIfShort() {
  while (threads_ < maxThreads_ && threads_ - busy_ < spareWanted()) startThread();
}

void StrandPool::startThread() {
  try {
    std::thread([this] { work(); }).detach();
    ++threads_;
  } catch (const std::system_error& error) {
    std::cerr << "webui: cannot start a strand worker: " << error.what() << "\n";
    maxThreads_ = std::max<std::size_t>(1, threads_);
  }
}

// Called with the mutex held; false when this thread should end: the pool stops, or the
// thread was idle for a while and more than the spare ones are free.
bool StrandPool::waitForTurn(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (!turns_.empty()) return true;
    if (stopping_) return false;
    if (ready_.wait_for(lock, kIdleLinger) == std::cv_status::timeout && turns_.empty() &&
        threads_ - busy_ > spareWanted())
      return false;
  }
}

void StrandPool::work() {
  std::unique_lock lock(mutex_);
  while (waitForTurn(lock)) {
    std::function<void()> turn = std::move(turns_.front());
    turns_.pop_front();
    ++busy_;
    growIfShort();
    lock.unlock();
    turn();
    turn = nullptr;
    lock.lock();
    --busy_;
  }
  --threads_;
  ended_.notify_all();
}

}  // namespace webui
