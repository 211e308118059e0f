#pragma once
// A waitable event in the manner of the ones processing signals when it is done: auto-reset
// (one Wait consumes the signal) or manual-reset (stays signalled until Reset).

#include <chrono>
#include <condition_variable>
#include <mutex>

class varn_event {
 public:
  explicit varn_event(bool manual_reset = false) : manual_reset_(manual_reset) {}

  void Set() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }
  // True when the event was signalled within the time.
  bool Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
    if (!manual_reset_) signalled_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
  bool manual_reset_;
};
