#pragma once
// The hidden element of one WTimer in the page's timer area: the glue arms a browser
// timeout (or interval) from its data attributes and sends each tick as an event with
// the generation it was armed with, so a tick from before a stop or restart is dropped.

#include "../WMouseEvent.h"
#include "../WWidget.h"

#include <chrono>

namespace webui {

class TimerWidget : public WWidget {
 public:
  TimerWidget();

  void setInterval(std::chrono::milliseconds interval);
  std::chrono::milliseconds interval() const { return interval_; }
  void setSingleShot(bool singleShot);
  bool isSingleShot() const { return singleShot_; }
  void start();
  void stop();
  bool isActive() const { return active_; }
  unsigned generation() const { return generation_; }
  EventSignal<WMouseEvent>& timeout() { return timeout_; }
  // A tick from the browser: runs the slots when its generation is the current one.
  void tick(const EventData& data);

  void render(std::string& out) const override;

 private:
  std::chrono::milliseconds interval_{0};
  bool singleShot_ = false;
  bool active_ = false;
  unsigned generation_ = 0;
  EventSignal<WMouseEvent>& timeout_;
};

}  // namespace webui
