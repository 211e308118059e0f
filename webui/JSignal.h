#pragma once
// A signal that our own static scripts fire by name with arguments, as Wt's JSignal:
// webui.emit(element, name, ...args) in the browser; arguments arrive as text and are
// converted to the slot's types. The owner widget must outlive it (it is usually a member).

#include "EventSignalBase.h"
#include "Signal.h"

#include <boost/lexical_cast.hpp>

#include <tuple>

namespace webui {

void registerJSignal(WWidget* owner, EventSignalBase* signal);
void unregisterJSignal(WWidget* owner, EventSignalBase* signal);

template <class... Args>
class JSignal : public EventSignalBase {
 public:
  JSignal(WWidget* owner, const std::string& name) : EventSignalBase(owner, "js:" + name, std::string()) {
    registerJSignal(owner, this);
  }
  ~JSignal() override { unregisterJSignal(owner(), this); }

  template <class... A>
  SignalConnection connect(A&&... slot) {
    return signal_.connect(std::forward<A>(slot)...);
  }
  bool isConnected() const override { return signal_.isConnected(); }
  void emit(Args... args) { signal_.emit(args...); }
  void processEvent(const EventData& data) override {
    try {
      std::apply([this](auto&&... args) { signal_.emit(args...); }, convert(data, std::index_sequence_for<Args...>()));
    } catch (const boost::bad_lexical_cast&) {
      // An argument that does not convert is the same as a malformed event: nothing runs.
    }
  }

 private:
  template <std::size_t... I>
  static std::tuple<Args...> convert(const EventData& data, std::index_sequence<I...>) {
    return std::tuple<Args...>(argument<Args>(data, I)...);
  }
  template <class T>
  static T argument(const EventData& data, std::size_t index) {
    const std::string* text = data.find("_a" + std::to_string(index));
    if constexpr (std::is_same_v<T, std::string>)
      return text ? *text : std::string();
    else
      return boost::lexical_cast<T>(text ? *text : std::string("0"));
  }

  Signal<Args...> signal_;
};

}  // namespace webui
