#pragma once
// What the workspace's heartbeat and its idle watchdog thread share: the page's timer,
// the thread and the tick counters. The thread reads only these and the session id; it
// posts the release to the session instead of touching the batch or a widget.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace webui {
class WTimer;
}

struct qmk_indexview_watchdog {
  qmk_indexview_watchdog();
  ~qmk_indexview_watchdog();

  std::unique_ptr<webui::WTimer> heartbeat_timer;
  std::thread thread;
  std::atomic<int> stop{0};
  std::atomic<bool> ready{false};  // the main toolbar stands
  std::atomic<std::uint32_t> idle_ticks{0};
  std::atomic<std::uint32_t> heartbeats{0};
  std::string session_id;  // written before the thread starts
};
