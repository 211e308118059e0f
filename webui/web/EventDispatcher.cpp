/*
 * Turns one request's parameters into calls on the application's widgets. process() first settles
 * the acknowledgement and drops an event already taken, then, inside runWork, applies form values
 * before the signal, so that signal handlers find the submitted input in place.
 */
#include "EventDispatcher.h"

#include "TimerWidget.h"
#include "WApplication.h"
#include "WEvent.h"
#include "WWidget.h"

#include <charconv>
#include <map>

namespace webui {
namespace {

void applyFormValues(WApplication& app, const ParameterList& parameters) {
  std::map<std::string, std::vector<std::string>> values;
  // Repeated names gather into one list per widget: v.a=1 and v.a=2 reach widget a as {1, 2} in a
  // single call.
  for (const auto& [name, value] : parameters)
    if (name.starts_with("v.")) values[name.substr(2)].push_back(value);
  for (const auto& [id, widgetValues] : values) {
    WWidget* widget = app.findWidget(id);
    if (widget && widget->isExposed()) widget->setFormData(widgetValues);
  }
}

void emitWidgetSignal(WApplication& app, const EventData& data, const std::string& signalName) {
  const std::string* id = data.find("_w");
  WWidget* widget = id ? app.findWidget(*id) : nullptr;
  if (!widget || !widget->isExposed()) return;  // stale, hidden or under a modal dialog: dropped
  if (signalName == "timeout")
    if (auto* timer = dynamic_cast<TimerWidget*>(widget)) return timer->tick(data);
  EventSignalBase* signal = widget->findSignal(signalName);
  if (!signal || !signal->isConnected()) return;
  signal->processEvent(data);
}

// The glue numbers its events; one it sent again after a lost reply has run already.
bool isRepeated(WApplication& app, const EventData& data) {
  const std::string* text = data.find("_n");
  if (!text) return false;
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // The number must fill the whole text: 12x stops at the x and counts as not repeated, so the
  // event still runs.
  if (error != std::errc() || end != text->data() + text->size()) return false;
  return !app.takeEventNumber(number);
}

}  // namespace

bool EventDispatcher::isSpecialSignal(const std::string& signal) {
  return signal == "path" || signal == "sync" || signal == "keepAlive" || signal == "resync" || signal == "load";
}

bool EventDispatcher::process(WApplication& app, const ParameterList& parameters, std::uint64_t ack) {
  bool reset = !app.outbox().acknowledge(ack);
  EventData data(parameters);
  // Checked after the acknowledgement, so that a repeated event still acknowledges output and can
  // report a reset.
  if (isRepeated(app, data)) return reset;
  const std::string* signal = data.find("_s");
  app.runWork([&] {
    applyFormValues(app, parameters);
    if (!signal) return;
    if (*signal == "path") {
      const std::string* path = data.find("_path");
      if (path) app.changeInternalPath(*path);
    } else if (*signal == "resync") {
      reset = true;
    } else if (!isSpecialSignal(*signal)) {
      // Reached by widget signals only; for sync, keepAlive and load the work ends with the form
      // values.
      emitWidgetSignal(app, data, *signal);
    }
  });
  return reset;
}

}  // namespace webui
