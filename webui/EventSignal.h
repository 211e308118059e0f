#pragma once
// A DOM event of a widget as a signal, as Wt's EventSignal<E>; E is NoClass, WMouseEvent
// or WKeyEvent. Slots may take the event or nothing.

#include "EventSignalBase.h"
#include "Signal.h"

namespace webui {

template <class E = NoClass>
class EventSignal : public EventSignalBase {
 public:
  using EventSignalBase::EventSignalBase;

  template <class... A>
  SignalConnection connect(A&&... slot) {
    bool first = !signal_.isConnected();
    auto connection = signal_.connect(std::forward<A>(slot)...);
    if (first) firstConnected();
    return connection;
  }
  bool isConnected() const override { return signal_.isConnected(); }
  void emit(E event = E()) { signal_.emit(event); }
  void processEvent(const EventData& data) override { signal_.emit(E::fromEvent(data)); }

 private:
  Signal<E> signal_;
};

}  // namespace webui
