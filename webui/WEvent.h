#pragma once
// Event payloads as Wt's: NoClass for plain events, WMouseEvent with coordinates and
// buttons, WKeyEvent with the key code; built from the parameters of an event request.

#include "UrlEncoding.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace webui {

// The parameters of one event request, as the glue sent them.
class EventData {
public:
  explicit EventData(const ParameterList& parameters) : parameters_(parameters) {}
  const std::string* find(std::string_view name) const {
    for (const auto& [key, value] : parameters_)
      if (key == name) return &value;
    return nullptr;
  }
  int number(std::string_view name) const {
    const std::string* value = find(name);
    return value ? std::atoi(value->c_str()) : 0;
  }
  bool flag(std::string_view name) const { return number(name) != 0; }

private:
  const ParameterList& parameters_;
};

struct NoClass {
  static NoClass fromEvent(const EventData&) { return {}; }
};

enum class KeyboardModifier { None = 0, Shift = 1, Control = 2, Alt = 4, Meta = 8 };

// Key codes are the browser's keyCode values, as in Wt.
enum class Key {
  Unknown = 0, Backspace = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27,
  Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
  Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118,
  F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123
};

inline int modifiersOf(const EventData& data) {
  int modifiers = 0;
  if (data.flag("_shift")) modifiers |= static_cast<int>(KeyboardModifier::Shift);
  if (data.flag("_ctrl")) modifiers |= static_cast<int>(KeyboardModifier::Control);
  if (data.flag("_alt")) modifiers |= static_cast<int>(KeyboardModifier::Alt);
  if (data.flag("_meta")) modifiers |= static_cast<int>(KeyboardModifier::Meta);
  return modifiers;
}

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
    event.button_ = button == 0 ? Button::Left : button == 1 ? Button::Middle : button == 2 ? Button::Right : Button::None;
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
