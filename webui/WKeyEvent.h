#pragma once
// A key event, as Wt's WKeyEvent: the key code (the browser's keyCode, as Wt's Key
// values), the character code of a key press and the modifiers.

#include "WFlags.h"
#include "web/EventData.h"

namespace webui {

// Key codes are the browser's keyCode values, as in Wt; other codes (the numeric keypad,
// 96 to 111) arrive as they are and compare by their number.
enum class Key {
  Unknown = 0,
  Backspace = 8,
  Tab = 9,
  Enter = 13,
  Shift = 16,
  Control = 17,
  Alt = 18,
  Escape = 27,
  Space = 32,
  PageUp = 33,
  PageDown = 34,
  End = 35,
  Home = 36,
  Left = 37,
  Up = 38,
  Right = 39,
  Down = 40,
  Insert = 45,
  Delete = 46,
  Key_0 = 48,
  Key_1,
  Key_2,
  Key_3,
  Key_4,
  Key_5,
  Key_6,
  Key_7,
  Key_8,
  Key_9,
  A = 65,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  F1 = 112,
  F2 = 113,
  F3 = 114,
  F4 = 115,
  F5 = 116,
  F6 = 117,
  F7 = 118,
  F8 = 119,
  F9 = 120,
  F10 = 121,
  F11 = 122,
  F12 = 123
};

inline constexpr WFlags<KeyboardModifier> operator|(KeyboardModifier a, KeyboardModifier b) {
  return WFlags<KeyboardModifier>(a) | b;
}

class WKeyEvent {
 public:
  WKeyEvent() = default;
  WKeyEvent(Key key, WFlags<KeyboardModifier> modifiers, int charCode = 0)
      : key_(key), charCode_(charCode), modifiers_(modifiers) {}

  static WKeyEvent fromEvent(const EventData& data) {
    return WKeyEvent(static_cast<Key>(data.number("_k")), WFlags<KeyboardModifier>::fromValue(modifiersOf(data)),
                     data.number("_c"));
  }

  Key key() const { return key_; }
  int charCode() const { return charCode_; }
  WFlags<KeyboardModifier> modifiers() const { return modifiers_; }

 private:
  Key key_ = Key::Unknown;
  int charCode_ = 0;
  WFlags<KeyboardModifier> modifiers_;
};

}  // namespace webui
