#pragma once
// Server-side signals as Wt's Signal<...>, on Boost.Signals2. A slot may take the
// signal's arguments or none; connect(object, &Class::method) works as in Wt. A slot on
// a WObject's method, or one made by its bindSafe, tracks that object: once it is
// destroyed the connection is broken and the slot is never called again.

#include "SafeSlot.h"
#include "SignalConnection.h"
#include "WObject.h"

#include <boost/signals2/signal.hpp>

#include <type_traits>
#include <utility>

namespace webui {

template <class... Args>
class Signal {
 public:
  template <class F>
  SignalConnection connect(F&& slot) {
    if constexpr (IsSafeSlot<std::decay_t<F>>::value) {
      std::weak_ptr<void> life = slot.life();
      return connectTracking(adapt(std::forward<F>(slot)), life);
    } else {
      return signal_.connect(adapt(std::forward<F>(slot)));
    }
  }
  template <class T, class V, class R, class... MethodArgs>
  SignalConnection connect(T* target, R (V::*method)(MethodArgs...)) {
    auto call = [target, method](Args... args) {
      if constexpr (sizeof...(MethodArgs) == 0)
        (target->*method)();
      else
        (target->*method)(args...);
    };
    if constexpr (std::is_base_of_v<WObject, T>)
      return connectTracking(std::move(call), target->lifetime());
    else
      return signal_.connect(std::move(call));
  }

  void emit(Args... args) { signal_(args...); }
  void operator()(Args... args) { signal_(args...); }
  bool isConnected() const { return !signal_.empty(); }
  void disconnectAll() { signal_.disconnect_all_slots(); }

 private:
  using Implementation = boost::signals2::signal<void(Args...)>;

  // A slot that takes none of the arguments is called without them.
  template <class F>
  static auto adapt(F&& slot) {
    if constexpr (std::is_invocable_v<std::decay_t<F>&, Args...>)
      return std::decay_t<F>(std::forward<F>(slot));
    else
      return [slot = std::forward<F>(slot)](Args...) mutable { slot(); };
  }

  // Signals2 breaks the connection when the tracked lifetime expires, and holds it for
  // the length of each call, so a slot may still destroy its own object.
  template <class F>
  SignalConnection connectTracking(F&& call, const std::weak_ptr<void>& life) {
    typename Implementation::slot_type slot(std::forward<F>(call));
    slot.track_foreign(life);
    return signal_.connect(slot);
  }

  Implementation signal_;
};

}  // namespace webui
