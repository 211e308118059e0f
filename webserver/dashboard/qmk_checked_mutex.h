#pragma once
// A non-recursive lock that a debug build checks: taking it again on the thread that holds
// it (also from a nested event loop of a modal dialog) stops the program with an assertion
// instead of deadlocking.

#include <atomic>
#include <mutex>
#include <thread>

class qmk_checked_mutex {
 public:
  void lock();
  void unlock();
  // True when the calling thread holds the lock.
  bool held_here() const { return owner_.load() == std::this_thread::get_id(); }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};
