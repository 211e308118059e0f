/*
 * Works out a batch's wait: the setting becomes bounded minutes, the batch's age whole minutes,
 * and the time left a text.
 */
#include "ProcessingDelay.h"

#include <cstdio>
#include <cstdlib>

namespace ProcessingDelay {

int DelayMinutes(const std::string& setting) {
  // "20 min" gives 20; "abc" gives 0 and so the default.
  const long minutes = std::strtol(setting.c_str(), nullptr, 10);
  return minutes < 1 || minutes > kMaximumMinutes ? kDefaultMinutes : static_cast<int>(minutes);
}

int ElapsedMinutes(std::chrono::system_clock::time_point stamp, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto half_seconds = duration_cast<milliseconds>(now - stamp).count() / 500.0;
  // 59.8 s is 119.6 half seconds, rounded to 120: one minute. 59.7 s gives 119: none.
  const long long rounded = static_cast<long long>(half_seconds + (half_seconds >= 0 ? 0.5 : -0.5));
  return static_cast<int>(rounded / 2 / 60);
}

}  // namespace ProcessingDelay

std::string FormatTimeLeft(std::chrono::seconds span) {
  if (span.count() < 0) return {};
  const long long total = span.count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld left", (total / 3600) % 24, (total / 60) % 60, total % 60);
  return text;
}
