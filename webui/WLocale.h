#pragma once
// The session's locale, as Wt's WLocale: its name, for example "es-ES". The current
// locale is that of the session whose work runs; it names days and months in dates and
// sets the first day of the calendar's week.

#include <string>

namespace webui {

class WLocale {
 public:
  WLocale() = default;
  explicit WLocale(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // The day a week starts on, 1 Monday … 7 Sunday: Sunday for English without a region and
  // in the United States and Canada, Monday elsewhere and for the unnamed default locale.
  int firstDayOfWeek() const;

  // The locale of the running session (WApplication::locale()); the default outside one.
  static WLocale currentLocale();

 private:
  std::string name_;
};

}  // namespace webui
