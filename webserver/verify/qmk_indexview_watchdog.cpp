#include "qmk_indexview_watchdog.h"

#include <webui/WTimer.h>

namespace {

// One idle tick is this many sleep steps (51 x 100 ms = 5.1 s by default).
constexpr int kStepsPerTick = 51;
// Before the screen stands and after the release the thread only looks at its stop flag.
constexpr std::chrono::milliseconds kParkedSleep{1000};

}  // namespace

qmk_indexview_watchdog::qmk_indexview_watchdog() = default;

qmk_indexview_watchdog::~qmk_indexview_watchdog() { Stop(); }

void qmk_indexview_watchdog::Start(std::chrono::milliseconds heartbeat, const std::string& session_id,
                                   std::function<void()> body) {
  stop_ = 0;
  heartbeats_ = 0;
  heartbeat_timer_ = std::make_unique<webui::WTimer>();
  heartbeat_timer_->setInterval(heartbeat);
  heartbeat_timer_->timeout().connect([this] { Heartbeat(); });
  heartbeat_timer_->start();
  session_id_ = session_id;
  thread_ = std::thread(std::move(body));
}

// A timer ticks through the browser: its ticks stop when the page is gone.
void qmk_indexview_watchdog::Heartbeat() {
  heartbeats_ += 1;
  idle_ticks_ = heartbeats_.load();
}

bool qmk_indexview_watchdog::CountStep() {
  if (++sleeps_ >= kStepsPerTick) {
    sleeps_ = 0;
    idle_ticks_ += 1;
  }
  return Expired(idle_ticks_, heartbeats_);
}

void qmk_indexview_watchdog::Run(std::chrono::milliseconds step, const std::function<void()>& release) {
  idle_ticks_ = 0;
  sleeps_ = 0;
  bool released = false;
  while (!stop_) {
    if (!ready_ || released) {
      std::this_thread::sleep_for(kParkedSleep);
      continue;
    }
    std::this_thread::sleep_for(step);
    if (CountStep()) {
      release();
      released = true;
    }
  }
}

void qmk_indexview_watchdog::Stop() {
  if (!thread_.joinable()) return;
  stop_ = 1;
  thread_.join();
  heartbeat_timer_->stop();
  heartbeat_timer_.reset();
}
