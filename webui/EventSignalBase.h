#pragma once
// A signal that the browser can fire for one widget: its name on the wire ("click",
// "change", "webui:enter", ...) and the htmx trigger that sends it. Connecting the first
// slot re-renders the widget, because only connected signals render a trigger.

#include "WEvent.h"

#include <string>

namespace webui {

class WWidget;

class EventSignalBase {
 public:
  EventSignalBase(WWidget* owner, std::string name, std::string trigger)
      : owner_(owner), name_(std::move(name)), trigger_(std::move(trigger)) {}
  virtual ~EventSignalBase() = default;
  EventSignalBase(const EventSignalBase&) = delete;
  EventSignalBase& operator=(const EventSignalBase&) = delete;

  const std::string& name() const { return name_; }
  const std::string& trigger() const { return trigger_; }
  WWidget* owner() const { return owner_; }
  virtual bool isConnected() const = 0;
  // Runs the slots with the payload built from the request (strand only).
  virtual void processEvent(const EventData& data) = 0;

 protected:
  void firstConnected();

 private:
  WWidget* owner_;
  std::string name_;
  std::string trigger_;
};

}  // namespace webui
