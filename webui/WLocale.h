#pragma once
// The browser's locale, as Wt's WLocale: its name, for example "es-ES". The current
// locale is that of the session whose work runs, and names days and months in dates.

#include <string>

namespace webui {

class WLocale {
 public:
  WLocale() = default;
  explicit WLocale(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // The locale of the running session's environment; the default (English) outside one.
  static WLocale currentLocale();

 private:
  std::string name_;
};

}  // namespace webui
