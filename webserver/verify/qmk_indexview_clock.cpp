/*
 * Counts working time into a property of the shown document with two timers. The tick timer's
 * active state doubles as the clock's running state, so no separate flag has to agree with it.
 * Activity raises a counter that the idle check reads and clears, and both can switch the tick
 * timer. Start has to come first, because until then there are no timers and no button.
 */
#include "qmk_indexview_clock.h"

#include "qmk_indexview_rules.h"

#include <core/batch/varn_item.h>
#include <webui/WLink.h>
#include <webui/WPushButton.h>
#include <webui/WTimer.h>

namespace {

constexpr const char* kClockIcon = "qmv/icons_o/16x16/clock_forward.png";
constexpr const char* kPauseIcon = "qmv/icons_o/16x16/media_pause.png";
// Counted per tick, not measured: a tick that a busy session delays still adds this much.
constexpr int kSecondsPerTick = 4;

// The caller must keep the returned timer, since it is the sole owner and the ticking ends with
// it.
std::unique_ptr<webui::WTimer> StartedTimer(std::chrono::milliseconds interval, std::function<void()> slot) {
  auto timer = std::make_unique<webui::WTimer>();
  timer->setInterval(interval);
  timer->timeout().connect(std::move(slot));
  timer->start();
  return timer;
}

}  // namespace

qmk_indexview_clock::qmk_indexview_clock(std::function<varn_item*()> document) : document_(std::move(document)) {}

// Out of line: the owned timers are a complete type only here.
qmk_indexview_clock::~qmk_indexview_clock() = default;

std::string qmk_indexview_clock::TimeKey(int mode) {
  return mode == 1 ? "varn_editor_time_sc" : "varn_operator_time_sc";
}

void qmk_indexview_clock::Start(webui::WPushButton* button, int mode, std::chrono::milliseconds tick,
                                std::chrono::milliseconds idle) {
  btn_clock_ = button;
  mode_ = mode;
  ShowRunning(true);
  btn_clock_->clicked().connect([this] { StartStop(); });
  clock_timer_ = StartedTimer(tick, [this] { Tick(); });
  idle_timer_ = StartedTimer(idle, [this] { IdleCheck(); });
}

bool qmk_indexview_clock::running() const { return clock_timer_ && clock_timer_->isActive(); }

void qmk_indexview_clock::ShowRunning(bool running) {
  if (!btn_clock_) return;
  btn_clock_->setIcon(webui::WLink(running ? kClockIcon : kPauseIcon));
  btn_clock_->toggleStyleClass("btn-warning", !running);
}

void qmk_indexview_clock::Activity() {
  ++activity_count_;
  if (idle_timer_) {
    idle_timer_->stop();
    idle_timer_->start();
  }
  if (clock_timer_ && !clock_timer_->isActive()) {
    clock_timer_->start();
    ShowRunning(true);
  }
}

void qmk_indexview_clock::Tick() {
  varn_item* document = document_ ? document_() : nullptr;
  // Without a document the tick is skipped before the timer is stopped, so the clock goes on and
  // counts again once one is shown.
  if (!btn_clock_ || !document || !clock_timer_) return;
  clock_timer_->stop();
  {
    // The page switch holds the lock on this same thread while it reads a document again:
    // that tick is left out rather than waited for.
    std::unique_lock<std::mutex> lock(time_lock_, std::try_to_lock);
    if (lock.owns_lock()) {
      const std::string key = TimeKey(mode_);
      // A document with 56 stored seconds gets "60" in its field, and the button shows the same
      // total.
      const int seconds = qmk_indexview_rules::StoredSeconds(document->get_FieldValue(key, "0")) + kSecondsPerTick;
      document->set_FieldValue(key, std::to_string(seconds), 0);
      btn_clock_->setText(qmk_indexview_rules::ClockText(seconds));
    }
  }
  clock_timer_->start();
}

void qmk_indexview_clock::IdleCheck() {
  // The first check after an action just clears the count. With a period of 60 seconds and a last
  // action at 0, the check at 60 clears it and the one at 120 pauses the clock.
  if (activity_count_ != 0) {
    activity_count_ = 0;
    return;
  }
  if (!clock_timer_) return;
  clock_timer_->stop();
  ShowRunning(false);
}

void qmk_indexview_clock::StartStop() {
  if (!clock_timer_) return;
  const bool was_running = clock_timer_->isActive();
  if (was_running)
    clock_timer_->stop();
  else
    clock_timer_->start();
  ShowRunning(!was_running);
}

void qmk_indexview_clock::Stop() {
  // The button's look stays as it was; Activity starts the tick again.
  if (clock_timer_) clock_timer_->stop();
}
