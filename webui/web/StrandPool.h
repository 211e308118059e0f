#pragma once
// The worker threads that run the strands' fibers. A worker running a fiber counts as
// busy whether it computes or blocks in a handler (database, OCR, scripts), so the pool
// keeps a core's worth of threads free beside the busy ones, up to its maximum, and lets
// a thread go again once it has been idle for a while. A fiber suspended in a nested loop
// holds no worker.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace webui {

class StrandPool {
 public:
  static constexpr std::size_t kDefaultMaxThreads = 256;

  explicit StrandPool(std::size_t maxThreads = kDefaultMaxThreads);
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
  void work();
  bool waitForTurn(std::unique_lock<std::mutex>& lock);
  void growIfShort();
  std::size_t spareWanted() const;
  void startThread();

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable ended_;
  std::deque<std::function<void()>> turns_;
  std::size_t maxThreads_;
  std::size_t threads_ = 0;
  std::size_t busy_ = 0;
  bool stopping_ = false;
};

}  // namespace webui
