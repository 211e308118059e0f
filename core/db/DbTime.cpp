/*
 * Converts between clock time points, broken-down local time and the database's text, and finds
 * the name of the local time zone. Formatting and parsing work on the fields as they stand; the
 * zone rules come in only where a time point is made or read. For the zone name, one function
 * gathers the sources from the system and the other ranks them from its arguments alone.
 */
#include "DbTime.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

std::tm ToLocalTm(std::chrono::system_clock::time_point time) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::chrono::system_clock::time_point FromLocalTm(std::tm time) {
  // With -1, mktime decides itself whether summer time applies, so a stale flag in the caller's
  // fields cannot shift the result by an hour.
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
  // The separator is matched but not counted: "2024-05-01" reads 3 fields and means midnight,
  // "2024-05-01T10:30:00" reads 6, and "2024-05-01 10:30" reads 5 and is refused.
  if (read != 3 && read != 6) return std::nullopt;
  // A tm counts years from 1900 and months from 0, so 2024-05 becomes 124 and 4.
  time.tm_year -= 1900;
  time.tm_mon -= 1;
  time.tm_isdst = -1;
  return time;
}

namespace {

// "…/zoneinfo/Europe/Madrid" → "Europe/Madrid"; empty for a path outside the zoneinfo tree.
std::string ZoneOfPath(const std::string& path) {
  static const std::string tree = "zoneinfo/";
  const std::size_t at = path.rfind(tree);
  return at == std::string::npos ? std::string() : path.substr(at + tree.size());
}

}  // namespace

std::string TimeZoneNameOf(const char* tz, const std::string& localtime_target, const std::string& timezone_file) {
  if (tz && *tz) {
    std::string zone = *tz == ':' ? tz + 1 : tz;
    return !zone.empty() && zone.front() == '/' ? ZoneOfPath(zone) : zone;
  }
  if (std::string zone = ZoneOfPath(localtime_target); !zone.empty()) return zone;
  std::string line = timezone_file.substr(0, timezone_file.find('\n'));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line.empty() ? "UTC" : line;
}

std::string LocalTimeZoneName() {
  // With an error code, read_symlink gives an empty path instead of throwing when there is no
  // link, and the next source is tried.
  std::error_code ignored;
  const std::string target = std::filesystem::read_symlink("/etc/localtime", ignored).string();
  std::string timezone_file;
  std::getline(std::ifstream("/etc/timezone"), timezone_file);
  return TimeZoneNameOf(std::getenv("TZ"), target, timezone_file);
}
