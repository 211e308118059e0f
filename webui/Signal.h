#pragma once
// Server-side signals as Wt's Signal<...>, on Boost.Signals2. A slot may take the
// signal's arguments or none; connect(object, &Class::method) works as in Wt.

#include <boost/signals2/signal.hpp>

#include <type_traits>
#include <utility>

namespace webui {

template <class... Args>
class Signal {
 public:
  template <class F>
  boost::signals2::connection connect(F&& slot) {
    if constexpr (std::is_invocable_v<F, Args...>) {
      return signal_.connect(std::forward<F>(slot));
    } else {
      return signal_.connect([slot = std::forward<F>(slot)](Args...) mutable { slot(); });
    }
  }
  template <class T, class R, class... MethodArgs>
  boost::signals2::connection connect(T* target, R (T::*method)(MethodArgs...)) {
    if constexpr (sizeof...(MethodArgs) == 0) {
      return signal_.connect([target, method](Args...) { (target->*method)(); });
    } else {
      return signal_.connect([target, method](Args... args) { (target->*method)(args...); });
    }
  }

  void emit(Args... args) { signal_(args...); }
  void operator()(Args... args) { signal_(args...); }
  bool isConnected() const { return !signal_.empty(); }
  void disconnectAll() { signal_.disconnect_all_slots(); }

 private:
  boost::signals2::signal<void(Args...)> signal_;
};

}  // namespace webui
