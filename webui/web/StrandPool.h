#pragma once
// The worker threads that run the strands' fibers. A worker running a fiber counts as
// busy whether it computes or blocks in a handler (database, OCR, scripts), so the pool
// keeps a core's worth of threads free beside the busy ones, up to its maximum, and lets
// a thread go again once it has been idle for a while. A fiber suspended in a nested loop
// holds no worker.
//
// No lock is shared by every turn: the queue is split into lanes, one per core, each with
// its own lock and its own parked workers. A turn goes to the lane the calling thread uses
// next and wakes a worker parked there, else one parked on another lane; a worker takes
// turns from its own lane first, then from the others, before it parks.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace webui {

class StrandPool {
 public:
  static constexpr std::size_t kDefaultMaxThreads = 256;
  // How long a thread beyond the spare ones stays idle before it ends: long enough that a
  // burst of blocking handlers does not start and stop threads on every request.
  static constexpr std::chrono::milliseconds kDefaultIdleLinger{5000};

  explicit StrandPool(std::size_t maxThreads = kDefaultMaxThreads,
                      std::chrono::milliseconds idleLinger = kDefaultIdleLinger);
  // Waits for the workers to finish the strands still ready, then for the threads to end.
  ~StrandPool();
  StrandPool(const StrandPool&) = delete;
  StrandPool& operator=(const StrandPool&) = delete;

  // The pool every session uses unless it is given another; it lives for the whole
  // process, since strands may still close while static objects are destroyed.
  static StrandPool& shared();

  // Queues a turn of work (a strand's fiber to start or resume) for the next free worker.
  void schedule(std::function<void()> turn);
  void setMaxThreads(std::size_t maxThreads);
  std::size_t maxThreads() const;
  std::size_t threadCount() const;

 private:
  struct Lane {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> turns;
    std::size_t parked = 0;  // workers waiting on wake
    std::size_t pokes = 0;   // wake-ups promised to parked workers and not yet taken
  };

  void work(std::size_t home);
  bool takeTurn(std::size_t home, std::function<void()>& turn);
  bool park(std::size_t home);
  bool pokeParked(std::size_t from);
  bool leave();
  void growIfShort();
  std::size_t spareWanted() const;
  void startThread();

  std::vector<std::unique_ptr<Lane>> lanes_;
  const std::chrono::milliseconds idleLinger_;
  std::atomic<std::size_t> maxThreads_;
  std::atomic<std::size_t> threads_{0};
  std::atomic<std::size_t> busy_{0};
  std::atomic<std::size_t> nextHome_{0};
  std::atomic<bool> stopping_{false};
  std::mutex endMutex_;
  std::condition_variable ended_;
};

}  // namespace webui
