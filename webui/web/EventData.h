#pragma once
// The parameters of one event request as the glue sent them, and NoClass, the payload of
// events that carry none.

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

inline int modifiersOf(const EventData& data) {
  int modifiers = 0;
  if (data.flag("_shift")) modifiers |= static_cast<int>(KeyboardModifier::Shift);
  if (data.flag("_ctrl")) modifiers |= static_cast<int>(KeyboardModifier::Control);
  if (data.flag("_alt")) modifiers |= static_cast<int>(KeyboardModifier::Alt);
  if (data.flag("_meta")) modifiers |= static_cast<int>(KeyboardModifier::Meta);
  return modifiers;
}

}  // namespace webui
