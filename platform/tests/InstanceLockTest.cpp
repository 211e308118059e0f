#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

std::string LockPath() {
  return (std::filesystem::temp_directory_path() / ("varn-lock-" + std::to_string(::getpid())) / "run" / "x.lock")
      .string();
}

TEST(InstanceLock, OneHolderAtATimeAndFreedWithTheObject) {
  const std::string path = LockPath();
  std::string error;
  {
    std::optional<platform::InstanceLock> first = platform::InstanceLock::Acquire(path, error);
    ASSERT_TRUE(first) << error;
    // A second open file of the same path is a second holder, as another process would be.
    EXPECT_FALSE(platform::InstanceLock::Acquire(path, error));
    EXPECT_NE(error.find("another copy is running"), std::string::npos) << error;
  }
  EXPECT_TRUE(platform::InstanceLock::Acquire(path, error)) << error;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path().parent_path());
}

}  // namespace
