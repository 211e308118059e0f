#pragma once
// A key event, as Wt's WKeyEvent: the key code (the browser's keyCode, as Wt's Key
// values), the character code and the modifiers.

#include "EventData.h"

namespace webui {

// Key codes are the browser's keyCode values, as in Wt.
enum class Key {
  Unknown = 0, Backspace = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27,
  Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
  Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118,
  F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123
};

class WKeyEvent {
public:
  static WKeyEvent fromEvent(const EventData& data) {
    WKeyEvent event;
    event.key_ = static_cast<Key>(data.number("_k"));
    event.charCode_ = data.number("_c");
    event.modifiers_ = modifiersOf(data);
    return event;
  }

  Key key() const { return key_; }
  int charCode() const { return charCode_; }
  int modifiers() const { return modifiers_; }

private:
  Key key_ = Key::Unknown;
  int charCode_ = 0;
  int modifiers_ = 0;
};

}  // namespace webui
