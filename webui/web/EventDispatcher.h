#pragma once
// Applies one event request to an application, on its strand: the acknowledgement, the
// form values of exposed widgets, then the signal — dropped unless its widget still
// exists, is attached, visible and enabled, and has that signal connected.

#include "UrlEncoding.h"

#include <cstdint>

namespace webui {

class WApplication;

class EventDispatcher {
 public:
  // Signals with a meaning of their own rather than a widget's.
  static bool isSpecialSignal(const std::string& signal);
  // Returns true when the browser needs everything re-rendered.
  static bool process(WApplication& app, const ParameterList& parameters, std::uint64_t ack);
};

}  // namespace webui
