/*
 * Keeps one flag under a mutex; both waits re-test it as their predicate, so a spurious wake-up
 * ends neither and an earlier Set returns at once.
 */
#include "ManualResetEvent.h"

namespace platform {

void ManualResetEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_all();
}

// A waiter that has not re-tested the flag by now keeps waiting.
void ManualResetEvent::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return signalled_; });
}

void ManualResetEvent::Wait() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
}

}  // namespace platform
