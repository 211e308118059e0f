#include "DbTime.h"

#include <cstdio>

std::tm ToLocalTm(std::chrono::system_clock::time_point time) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::chrono::system_clock::time_point FromLocalTm(std::tm time) {
  time.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&time));
}

std::tm NowLocalTm() { return ToLocalTm(std::chrono::system_clock::now()); }

std::string FormatDbTime(const std::tm& time) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &time);
  return text;
}

std::optional<std::tm> ParseDbTime(const std::string& text) {
  std::tm time{};
  int read = std::sscanf(text.c_str(), "%d-%d-%d%*[ T]%d:%d:%d", &time.tm_year, &time.tm_mon, &time.tm_mday,
                         &time.tm_hour, &time.tm_min, &time.tm_sec);
  if (read != 3 && read != 6) return std::nullopt;
  time.tm_year -= 1900;
  time.tm_mon -= 1;
  time.tm_isdst = -1;
  return time;
}
