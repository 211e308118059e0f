#pragma once
// Base of the kit's objects, as Wt's WObject: a virtual destructor and an object name
// (rendered as data-name on widgets, so tests can find them).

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

 private:
  std::string objectName_;
};

}  // namespace webui
