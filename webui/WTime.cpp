/*
 * Stores a time of day as milliseconds since midnight, from which hours, minutes and the rest are
 * worked out; formatting and parsing use the current locale.
 */
#include "WTime.h"

#include "WLocale.h"
#include "web/DateTimeFormat.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace webui {
namespace {

constexpr int kDayMSecs = 86'400'000;

}  // namespace

void WTime::setHMS(int hour, int minute, int second, int msec) {
  null_ = false;
  valid_ =
      hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 && msec < 1000;
  // 01:02:03.004 becomes ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004. Invalid input stores 0.
  msecs_ = valid_ ? ((hour * 60 + minute) * 60 + second) * 1000 + msec : 0;
}

WTime WTime::addMSecs(int msecs) const {
  if (!valid_) return *this;
  // The remainder of a negative sum is negative in C++, so a day is added and the remainder taken
  // again: 00:00:00 less 1000 ms gives 86399000, which is 23:59:59.
  int total = ((msecs_ + msecs) % kDayMSecs + kDayMSecs) % kDayMSecs;
  return WTime(total / 3'600'000, total / 60'000 % 60, total / 1000 % 60, total % 1000);
}

int WTime::msecsTo(const WTime& other) const {
  if (!valid_ || !other.valid_) return 0;
  // Negative when the other time is earlier; nothing wraps at midnight.
  return other.msecs_ - msecs_;
}

std::string WTime::toString(const std::string& format) const {
  if (!valid_) return {};
  DateTimeFormat::Fields fields;
  fields.hour = hour();
  fields.minute = minute();
  fields.second = second();
  fields.msec = msec();
  return DateTimeFormat::format(fields, format, false, true, WLocale::currentLocale().name());
}

WTime WTime::fromString(const std::string& text, const std::string& format) {
  auto fields = DateTimeFormat::parse(text, format, WLocale::currentLocale().name());
  if (!fields) return WTime();
  return WTime(fields->hour, fields->minute, fields->second, fields->msec);
}

WTime WTime::currentTime() {
  auto now = std::chrono::system_clock::now();
  auto sinceMidnight = now - std::chrono::floor<std::chrono::days>(now);
  return WTime(0, 0).addMSecs(
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceMidnight).count()));
}

WTime WTime::currentServerTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec can be 60 in a leap second, which setHMS would reject.
  return WTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
}

}  // namespace webui
