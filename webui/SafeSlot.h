#pragma once
// A function bound to the lifetime of a WObject (made by WObject::bindSafe): called after
// the object is gone it does nothing, and a signal it is connected to drops it.

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace webui {

template <class F>
class SafeSlot {
 public:
  SafeSlot(std::weak_ptr<void> life, F function) : life_(std::move(life)), function_(std::move(function)) {}

  template <class... A>
  requires std::invocable<F&, A...>
  void operator()(A&&... args) {
    if (!life_.expired()) function_(std::forward<A>(args)...);
  }

  const std::weak_ptr<void>& life() const { return life_; }

 private:
  std::weak_ptr<void> life_;
  F function_;
};

template <class T>
struct IsSafeSlot : std::false_type {};
template <class F>
struct IsSafeSlot<SafeSlot<F>> : std::true_type {};

}  // namespace webui
