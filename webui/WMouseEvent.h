/*
 * Turns the raw fields of a browser event into a value object with typed button, positions and
 * modifiers, filled in by fromEvent() and read-only afterwards for callers.
 */
#pragma once
// A mouse event, as Wt's WMouseEvent: button, page and widget coordinates, modifiers.

#include "web/EventData.h"

namespace webui {

struct Coordinates {
  int x = 0;
  int y = 0;
};

class WMouseEvent {
 public:
  enum class Button { None = 0, Left = 1, Middle = 2, Right = 4 };

  static WMouseEvent fromEvent(const EventData& data) {
    WMouseEvent event;
    event.document_ = {data.number("_x"), data.number("_y")};
    event.widget_ = {data.number("_wx"), data.number("_wy")};
    int button = data.number("_b");
    // The browser counts from 0 for the left button, while 0 means None here, so the number is
    // mapped, not cast: 2 becomes Right (4), and 3 becomes None.
    event.button_ = button == 0   ? Button::Left
                    : button == 1 ? Button::Middle
                    : button == 2 ? Button::Right
                                  : Button::None;
    event.modifiers_ = modifiersOf(data);
    return event;
  }

  Button button() const { return button_; }
  Coordinates document() const { return document_; }
  Coordinates widget() const { return widget_; }
  int modifiers() const { return modifiers_; }

 private:
  Button button_ = Button::None;
  Coordinates document_;
  Coordinates widget_;
  int modifiers_ = 0;
};

}  // namespace webui
