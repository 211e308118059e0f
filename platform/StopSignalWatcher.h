#pragma once
// Turns SIGTERM and SIGINT into a stop control: the signals are blocked in the calling
// thread (and in every thread started after it) and one watcher thread takes them with
// sigtimedwait and calls the handler, so the handler runs on an ordinary thread, not in a
// signal handler. Build it before any other thread starts.

#include <signal.h>
#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class StopSignalWatcher {
 public:
  using Handler = std::function<void(int signal)>;

  explicit StopSignalWatcher(Handler handler);
  // Ends the watcher and restores the signal mask of the building thread.
  ~StopSignalWatcher();

  // Blocks SIGTERM and SIGINT in the calling thread, so that threads it starts later (a
  // trace writer, say) never take them; Unblock gives them back to the calling thread.
  static void BlockStopSignals();
  static void UnblockStopSignals();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

 private:
  void Run();

  Handler handler_;
  sigset_t signals_{};
  sigset_t previous_mask_{};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace platform
