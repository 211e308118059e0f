#pragma once
// Base of the kit's objects, as Wt's WObject: a virtual destructor, an object name
// (rendered as data-name on widgets, so tests can find them) and the lifetime that
// signal connections track, so a slot never runs on a destroyed object.

#include "SafeSlot.h"

#include <memory>
#include <string>

namespace webui {

class WObject {
 public:
  WObject() = default;
  virtual ~WObject() = default;
  WObject(const WObject&) = delete;
  WObject& operator=(const WObject&) = delete;

  virtual void setObjectName(const std::string& name) { objectName_ = name; }
  const std::string& objectName() const { return objectName_; }

  // Expires when this object is destroyed. Made on first use, so objects that nobody
  // connects to pay nothing for it.
  std::weak_ptr<void> lifetime() const {
    if (!life_) life_ = std::make_shared<char>();
    return life_;
  }

  // The function, or a call of the method on this object, guarded against this object's
  // destruction.
  template <class F>
  SafeSlot<F> bindSafe(F function) const {
    return SafeSlot<F>(lifetime(), std::move(function));
  }
  template <class C, class R, class... Args>
  auto bindSafe(R (C::*method)(Args...)) {
    auto* self = static_cast<C*>(this);
    return bindSafe([self, method](Args... args) { (self->*method)(args...); });
  }

 private:
  std::string objectName_;
  mutable std::shared_ptr<char> life_;
};

}  // namespace webui
