#pragma once
// An event that stays signalled once set, until reset, as a Windows manual-reset event;
// any number of threads may wait on it.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class ManualResetEvent {
 public:
  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event is (or becomes) signalled within the time.
  bool WaitFor(std::chrono::milliseconds timeout) const;
  void Wait() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool signalled_ = false;
};

}  // namespace platform
