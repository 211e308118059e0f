/*
 * Spreads item indexes over worker threads while the calling thread reports the finished ones.
 * Workers draw indexes from an atomic counter and queue each finished one under the mutex; the
 * caller drains the queue through Reporting and runs the callbacks with the mutex released.
 * Cancelling or a failing work sets the stop flag, which a worker reads before drawing another
 * index. The first exception is kept and thrown again on the calling thread.
 */
#include "ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the threads share: the next item to take, the stop flag and the finished items.
struct Shared {
  explicit Shared(std::size_t items) : count(items) {}
  const std::size_t count;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::size_t> finished;
  std::exception_ptr failure;
  // Workers that have not ended yet; they lower it under the mutex.
  int running = 0;
};

void WorkOn(Shared& shared, const ParallelWork::WorkMaker& make_work) {
  try {
    // Made inside the try, so a failure to build a thread's state ends the run like a failing
    // item.
    const ParallelWork::Work work = make_work();
    // The stop flag is tested before the counter moves, so an index below count that was drawn is
    // also worked on.
    for (std::size_t index; !shared.stop && (index = shared.next++) < shared.count;) {
      work(index);
      std::lock_guard lock(shared.mutex);
      shared.finished.push_back(index);
      shared.changed.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(shared.mutex);
    if (!shared.failure) shared.failure = std::current_exception();
    shared.stop = true;
  }
  std::lock_guard lock(shared.mutex);
  --shared.running;
  shared.changed.notify_all();
}

// The finished items the caller learns of now, in the run's order.
class Reporting {
 public:
  Reporting(ParallelWork::Order order, std::size_t count) : order_(order), ready_(count, false) {}
  std::vector<std::size_t> Take(std::deque<std::size_t>& finished) {
    std::vector<std::size_t> now;
    if (order_ == ParallelWork::Order::Finished) {
      now.assign(finished.begin(), finished.end());
    } else {
      for (std::size_t index : finished) ready_[index] = true;
      // next_ stays at the first item not yet reported. If 2, 0 and 1 finish in that order, three
      // calls give nothing, then 0, then 1 and 2.
      for (; next_ < ready_.size() && ready_[next_]; ++next_) now.push_back(next_);
    }
    finished.clear();
    return now;
  }

 private:
  ParallelWork::Order order_;
  std::vector<bool> ready_;
  std::size_t next_ = 0;
};

}  // namespace

ParallelWork::ParallelWork(int threads, Order order) : threads_(std::max(1, threads)), order_(order) {}

std::size_t ParallelWork::Run(std::size_t count, const Work& work, const Done& on_done, const Cancelled& cancelled) {
  return Run(
      count, [&work] { return work; }, on_done, cancelled);
}

std::size_t ParallelWork::Run(std::size_t count, const WorkMaker& make_work, const Done& on_done,
                              const Cancelled& cancelled) {
  Shared shared{count};
  // Three items on eight threads start three; a count of 0 starts none, and the loop below is
  // skipped.
  const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads_), count));
  // Set before the first thread starts, since a worker may end and lower it at once.
  shared.running = threads;
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) workers.emplace_back(WorkOn, std::ref(shared), std::cref(make_work));
  // The threads end before `shared` does, however the caller's callbacks leave.
  struct Joined {
    Shared& shared;
    std::vector<std::thread>& workers;
    ~Joined() {
      shared.stop = true;
      for (auto& worker : workers) worker.join();
    }
  } joined{shared, workers};
  const auto ask = [&] {
    if (cancelled && !shared.stop && cancelled()) shared.stop = true;
  };
  Reporting reporting(order_, count);
  std::size_t reported = 0;
  // Declared after `joined`, so it is released first when a callback throws; joining with the
  // mutex held would block workers that need it.
  std::unique_lock lock(shared.mutex);
  while (shared.running > 0 || !shared.finished.empty()) {
    // Asked now and then also while a long item runs, so that no further one starts.
    shared.changed.wait_for(lock, std::chrono::milliseconds(100),
                            [&] { return !shared.finished.empty() || shared.running == 0; });
    const std::vector<std::size_t> now = reporting.Take(shared.finished);
    lock.unlock();
    for (std::size_t index : now) {
      on_done(index);
      ++reported;
      ask();
    }
    ask();
    lock.lock();
  }
  lock.unlock();
  // Needs no lock: the loop saw running at zero under the mutex, so no worker writes the failure
  // any more.
  if (shared.failure) std::rethrow_exception(shared.failure);
  return reported;
}
