#pragma once
// A scroll event, as Wt's WScrollEvent: the scrolled element's offset and viewport.

#include "EventData.h"

namespace webui {

class WScrollEvent {
public:
  static WScrollEvent fromEvent(const EventData& data) {
    WScrollEvent event;
    event.scrollY_ = data.number("_st");
    event.viewportHeight_ = data.number("_ch");
    return event;
  }
  int scrollY() const { return scrollY_; }
  int viewportHeight() const { return viewportHeight_; }

private:
  int scrollY_ = 0;
  int viewportHeight_ = 0;
};

}  // namespace webui
