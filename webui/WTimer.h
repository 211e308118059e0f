#pragma once
// A timer, as Wt's WTimer: interval, single shot, start and stop, and the timeout signal.
// It is driven by the browser, so each tick is an ordinary event that carries the current
// input values, and ticks arrive only while the page is open.

#include "EventSignal.h"
#include "WMouseEvent.h"
#include "WObject.h"

#include <chrono>

namespace webui {

class TimerWidget;

class WTimer : public WObject {
 public:
  // Belongs to the application of the calling thread.
  WTimer();
  ~WTimer() override;

  void setInterval(std::chrono::milliseconds interval);
  std::chrono::milliseconds interval() const;
  void setSingleShot(bool singleShot);
  bool isSingleShot() const;
  // Starts, or restarts from now: a tick armed before is dropped.
  void start();
  void stop();
  bool isActive() const;
  EventSignal<WMouseEvent>& timeout();

 private:
  TimerWidget* widget_;
};

}  // namespace webui
