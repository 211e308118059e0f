/*
 * Finds the resident set size in the text of /proc/self/status and converts it to bytes.
 */
#include "ProcessMemory.h"

#include <fstream>
#include <sstream>

namespace platform {

std::optional<uint64_t> ResidentSetBytesFromStatus(const std::string& status_text) {
  std::istringstream lines(status_text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("VmRSS:")) continue;
    std::istringstream fields(line.substr(6));
    uint64_t kilobytes = 0;
    std::string unit;
    // Any unit but kB gives nullopt rather than a wrongly scaled number; "1234 kB" gives 1234 *
    // 1024 = 1263616.
    if (!(fields >> kilobytes >> unit) || unit != "kB") return std::nullopt;
    return kilobytes * 1024;
  }
  return std::nullopt;
}

std::optional<uint64_t> ResidentSetBytes() {
  std::ifstream file("/proc/self/status");
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return ResidentSetBytesFromStatus(text.str());
}

}  // namespace platform
