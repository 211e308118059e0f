#pragma once
// The classification screen's browser heartbeat and idle watchdog: the page's timer counts
// heartbeats, a thread counts ticks of 51 sleep steps and, 51 ticks after the last heartbeat
// (about 260 s), posts the release of the batch to the session. In creation mode the thread
// only waits for its stop. The thread touches only these counters and the session id.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class qmk_pre_class;

namespace webui {
class WTimer;
}

struct qmk_pre_class_watchdog {
  qmk_pre_class_watchdog();
  ~qmk_pre_class_watchdog();

  std::unique_ptr<webui::WTimer> heartbeat_timer;
  std::thread thread;
  std::atomic<int> stop{0};
  std::atomic<int> ticks{0};
  std::atomic<int> heartbeats{0};
  std::string session_id;
  std::weak_ptr<int> alive;  // expires with the screen
};

// Nonzero when `ticks` passed the last heartbeat by more than 50.
inline bool qmk_pre_class_idle(int ticks, int heartbeats) { return ticks > heartbeats + 50; }

// Starts the heartbeat and the thread; `releases` is false in creation mode.
void qmk_pre_class_start_watchdog(qmk_pre_class& screen, qmk_pre_class_watchdog& watchdog, bool releases,
                                  std::weak_ptr<int> alive);
// Stops the thread (at most one sleep away) and the heartbeat.
void qmk_pre_class_stop_watchdog(qmk_pre_class_watchdog& watchdog);
// In the session: saves, synchronises and releases the screen's batch (the screen's friend).
void qmk_pre_class_release_idle(qmk_pre_class& screen);
