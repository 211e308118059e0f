#pragma once
// A drop of a drag onto a widget, as Wt's WDropEvent: the drag's source object (the
// dragged widget, the object it named, or an item view's selection model), the MIME
// type and the mouse event of the release.

#include "WMouseEvent.h"
#include "WObject.h"

#include <string>

namespace webui {

class WDropEvent {
 public:
  WDropEvent(WObject* source, const std::string& mimeType, const WMouseEvent& mouseEvent)
      : source_(source), mimeType_(mimeType), mouse_(mouseEvent) {}

  WObject* source() const { return source_; }
  const std::string& mimeType() const { return mimeType_; }
  // Never null here: every drop comes from the mouse.
  const WMouseEvent* mouseEvent() const { return &mouse_; }

 private:
  WObject* source_;
  std::string mimeType_;
  WMouseEvent mouse_;
};

}  // namespace webui
