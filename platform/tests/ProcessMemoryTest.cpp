/*
 * Checks the resident set size, first parsed from given status texts, then read for the running
 * test process.
 */
#include "ProcessMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessMemory, ReadsTheResidentSetFromTheStatusText) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<uint64_t> bytes;
  };
  // The kB figure becomes bytes: 1234 * 1024 = 1263616.
  const Case cases[] = {
      {"among other lines", "Name:\tx\nVmPeak:\t  900 kB\nVmRSS:\t    1234 kB\nThreads: 3\n", 1234 * 1024},
      {"no such line", "Name:\tx\n", std::nullopt},
      {"an unknown unit", "VmRSS:\t 12 MB\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::ResidentSetBytesFromStatus(c.text), c.bytes);
  }
  EXPECT_GT(platform::ResidentSetBytes().value_or(0), 0u);
}

}  // namespace
