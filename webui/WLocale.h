#pragma once
// The browser's locale, as Wt's WLocale: its name, for example "es-ES".

#include <string>

namespace webui {

class WLocale {
 public:
  WLocale() = default;
  explicit WLocale(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace webui
