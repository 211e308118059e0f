#include "StrandPool.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <system_error>
#include <thread>

namespace webui {
namespace {

std::size_t cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The lane the calling thread queues its next turn on: each thread goes round the lanes
// from a start of its own, so that callers spread their turns without a shared counter.
thread_local std::size_t tlsNextLane = std::hash<std::thread::id>()(std::this_thread::get_id());

// With the lane's lock held: wakes one parked worker that no earlier turn has woken yet.
template <class Lane>
bool pokeLocked(Lane& lane) {
  if (lane.parked <= lane.pokes) return false;
  ++lane.pokes;
  lane.wake.notify_one();
  return true;
}

// With the lane's lock held: one parked worker fewer, and no wake-up kept for it.
template <class Lane>
void unparkLocked(Lane& lane) {
  --lane.parked;
  lane.pokes = std::min(lane.pokes, lane.parked);
}

}  // namespace

StrandPool::StrandPool(std::size_t maxThreads, std::chrono::milliseconds idleLinger)
    : idleLinger_(idleLinger), maxThreads_(std::max<std::size_t>(1, maxThreads)) {
  for (std::size_t i = 0; i < cores(); ++i) lanes_.push_back(std::make_unique<Lane>());
  growIfShort();
}

StrandPool::~StrandPool() {
  stopping_ = true;
  for (auto& lane : lanes_) {
    std::lock_guard lock(lane->mutex);
    lane->wake.notify_all();
  }
  std::unique_lock lock(endMutex_);
  ended_.wait(lock, [this] { return threads_ == 0; });
}

StrandPool& StrandPool::shared() {
  // Deliberately never destroyed: a session destroyed during the process' exit still
  // closes its strand on this pool.
  static StrandPool* pool = new StrandPool();
  return *pool;
}

void StrandPool::schedule(std::function<void()> turn) {
  std::size_t index = tlsNextLane++ % lanes_.size();
  Lane& lane = *lanes_[index];
  bool woke = false;
  {
    std::lock_guard lock(lane.mutex);
    lane.turns.push_back(std::move(turn));
    woke = pokeLocked(lane);
  }
  if (!woke) pokeParked(index);
  growIfShort();
}

void StrandPool::setMaxThreads(std::size_t maxThreads) {
  maxThreads_ = std::max<std::size_t>(1, maxThreads);
  growIfShort();
}

std::size_t StrandPool::maxThreads() const { return maxThreads_; }

std::size_t StrandPool::threadCount() const { return threads_; }

// One lane per core: the count is read once, at construction (asking the system reads a file).
std::size_t StrandPool::spareWanted() const { return std::min(lanes_.size(), maxThreads_.load()); }

// Busy threads may all be blocked in handlers, so the free ones are counted apart from them.
void StrandPool::growIfShort() {
  std::size_t threads = threads_;
  while (!stopping_ && threads < maxThreads_ && threads < busy_ + spareWanted()) {
    if (!threads_.compare_exchange_weak(threads, threads + 1)) continue;
    startThread();
    threads = threads_;
  }
}

// Called with the thread already counted.
void StrandPool::startThread() {
  std::size_t home = nextHome_++ % lanes_.size();
  try {
    std::thread([this, home] { work(home); }).detach();
  } catch (const std::system_error& error) {
    std::cerr << "webui: cannot start a strand worker: " << error.what() << "\n";
    std::lock_guard lock(endMutex_);
    maxThreads_ = std::max<std::size_t>(1, --threads_);
    ended_.notify_all();
  }
}

// A turn from the home lane, else from the others in order.
bool StrandPool::takeTurn(std::size_t home, std::function<void()>& turn) {
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = *lanes_[(home + i) % lanes_.size()];
    std::lock_guard lock(lane.mutex);
    if (lane.turns.empty()) continue;
    turn = std::move(lane.turns.front());
    lane.turns.pop_front();
    return true;
  }
  return false;
}

// Wakes a worker parked on another lane than `from`; false when none is parked.
bool StrandPool::pokeParked(std::size_t from) {
  for (std::size_t i = 1; i < lanes_.size(); ++i) {
    Lane& lane = *lanes_[(from + i) % lanes_.size()];
    std::lock_guard lock(lane.mutex);
    if (pokeLocked(lane)) return true;
  }
  return false;
}

// Ends this thread's count when the pool stops, or when more than the spare threads are
// free; true then, and from then on the thread must not touch the pool, which may be gone.
bool StrandPool::leave() {
  std::lock_guard lock(endMutex_);
  if (!stopping_ && threads_ <= busy_ + spareWanted()) return false;
  --threads_;
  ended_.notify_all();
  return true;
}

// The thread already counts as parked on its home lane. Waits for a poke; true to look for
// turns again, false when the thread has left the pool.
bool StrandPool::park(std::size_t home) {
  Lane& lane = *lanes_[home];
  {
    std::unique_lock lock(lane.mutex);
    bool poked = lane.wake.wait_for(lock, idleLinger_, [&] { return lane.pokes > 0 || stopping_; });
    if (poked && lane.pokes > 0) {
      --lane.pokes;
      --lane.parked;
      return true;
    }
    unparkLocked(lane);
  }
  // Idle for a while, or stopping: no lock of the pool is held any more when it leaves.
  return !leave();
}

void StrandPool::work(std::size_t home) {
  std::function<void()> turn;
  auto run = [&] {
    ++busy_;
    growIfShort();
    turn();
    turn = nullptr;
    --busy_;
  };
  for (;;) {
    if (takeTurn(home, turn)) {
      run();
      continue;
    }
    // Parked first, then one more look: a turn queued before this thread counted as
    // parked is seen by the look, and one queued after it wakes this thread.
    {
      std::lock_guard lock(lanes_[home]->mutex);
      ++lanes_[home]->parked;
    }
    if (takeTurn(home, turn)) {
      {
        std::lock_guard lock(lanes_[home]->mutex);
        unparkLocked(*lanes_[home]);
      }
      run();
      continue;
    }
    if (!park(home)) return;
  }
}

}  // namespace webui
