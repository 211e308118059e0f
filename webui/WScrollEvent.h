#pragma once
// A scroll event, as Wt's WScrollEvent: the scrolled element's offsets and viewport.

#include "web/EventData.h"

namespace webui {

class WScrollEvent {
 public:
  static WScrollEvent fromEvent(const EventData& data) {
    WScrollEvent event;
    event.scrollX_ = data.number("_sl");
    event.scrollY_ = data.number("_st");
    event.viewportWidth_ = data.number("_cw");
    event.viewportHeight_ = data.number("_ch");
    return event;
  }
  int scrollX() const { return scrollX_; }
  int scrollY() const { return scrollY_; }
  int viewportWidth() const { return viewportWidth_; }
  int viewportHeight() const { return viewportHeight_; }

 private:
  int scrollX_ = 0;
  int scrollY_ = 0;
  int viewportWidth_ = 0;
  int viewportHeight_ = 0;
};

}  // namespace webui
