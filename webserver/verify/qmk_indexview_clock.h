#pragma once
// The workspace's operator clock: while it runs, each tick adds 4 seconds to the time of the
// document the form shows; two idle checks in a row without activity pause it, and the next
// activity starts it again. The button belongs to the page, the two timers to the clock.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class varn_item;

namespace webui {
class WPushButton;
class WTimer;
}  // namespace webui

class qmk_indexview_clock {
 public:
  // `document` answers the document the form shows, or none.
  explicit qmk_indexview_clock(std::function<varn_item*()> document);
  ~qmk_indexview_clock();

  // The item property the time is counted in: the editor's in template configuration (mode 1).
  static std::string TimeKey(int mode);

  // Takes the clock button (its click starts and stops the clock) and starts the tick and
  // the idle check with their periods.
  void Start(webui::WPushButton* button, int mode, std::chrono::milliseconds tick, std::chrono::milliseconds idle);
  // An action of the operator: the idle period starts anew and a paused clock runs again.
  void Activity();
  // 4 seconds more for the shown document, however late the tick comes.
  void Tick();
  // Pauses the clock when no activity came since the last check.
  void IdleCheck();
  // The button's click, which is no activity.
  void StartStop();
  // A page switch stops the tick and holds `time_lock` while the page changes.
  void Stop();
  std::mutex& time_lock() { return time_lock_; }
  bool running() const;

 private:
  void ShowRunning(bool running);

  std::function<varn_item*()> document_;
  int mode_ = 0;
  int activity_count_ = 0;  // activities since the last idle check
  webui::WPushButton* btn_clock_ = nullptr;
  std::unique_ptr<webui::WTimer> clock_timer_;  // its running state is the clock's
  std::unique_ptr<webui::WTimer> idle_timer_;
  std::mutex time_lock_;
};
