#pragma once
// The process's memory counters, in place of the working set the Windows counters gave:
// the resident set size from /proc/self/status.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Bytes resident in memory; nullopt when the counters cannot be read.
std::optional<uint64_t> ResidentSetBytes();
// The same read from a status text ("VmRSS:   1234 kB" among other lines).
std::optional<uint64_t> ResidentSetBytesFromStatus(const std::string& status_text);

}  // namespace platform
