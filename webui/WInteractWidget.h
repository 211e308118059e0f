#pragma once
// A widget that reports mouse and keyboard events, as Wt's WInteractWidget. Each
// accessor makes the signal on first use; only connected ones render a trigger.

#include "WWidget.h"

namespace webui {

class WInteractWidget : public WWidget {
 public:
  EventSignal<WMouseEvent>& clicked() { return eventSignal<WMouseEvent>("click", "click"); }
  EventSignal<WMouseEvent>& doubleClicked() { return eventSignal<WMouseEvent>("dblclick", "dblclick"); }
  EventSignal<WMouseEvent>& mouseWentDown() { return eventSignal<WMouseEvent>("mousedown", "mousedown"); }
  EventSignal<WMouseEvent>& mouseWentUp() { return eventSignal<WMouseEvent>("mouseup", "mouseup"); }
  EventSignal<WMouseEvent>& mouseWentOver() { return eventSignal<WMouseEvent>("mouseover", "mouseover"); }
  EventSignal<WMouseEvent>& mouseWentOut() { return eventSignal<WMouseEvent>("mouseout", "mouseout"); }
  EventSignal<WMouseEvent>& mouseMoved() { return eventSignal<WMouseEvent>("mousemove", "mousemove throttle:100ms"); }
  EventSignal<WKeyEvent>& keyWentDown() { return eventSignal<WKeyEvent>("webui:keydown", "webui:keydown"); }
  EventSignal<WKeyEvent>& keyWentUp() { return eventSignal<WKeyEvent>("webui:keyup", "webui:keyup"); }
  EventSignal<WKeyEvent>& keyPressed() { return eventSignal<WKeyEvent>("webui:keypress", "webui:keypress"); }
  EventSignal<>& enterPressed() { return eventSignal<NoClass>("webui:enter", "webui:enter"); }
  EventSignal<>& escapePressed() { return eventSignal<NoClass>("webui:escape", "webui:escape"); }

  // Makes the widget a drag source of mimeType. While dragging, a copy of dragWidget
  // (default: this widget; only dragWidget when isDragWidgetOnly) follows the mouse; the
  // drop's source is sourceObject, or this widget.
  void setDraggable(const std::string& mimeType, WWidget* dragWidget = nullptr, bool isDragWidgetOnly = false,
                    WObject* sourceObject = nullptr) {
    setDragSource(mimeType, dragWidget, isDragWidgetOnly, sourceObject);
  }
  void unsetDraggable() { clearDragSource(); }
};

}  // namespace webui
