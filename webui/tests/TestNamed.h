#pragma once
// The widget with its object name set, so the browser tests find it by [data-name].

#include <string>

namespace webui {

template <class W>
W* named(W* widget, const std::string& name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace webui
