#pragma once
// One running copy of a program per station: an exclusive flock on a lock file, held for the
// life of the object. The kernel drops it when the process ends in any way, a kill included,
// so a lock file left behind never blocks the next start.

#include <optional>
#include <string>

namespace platform {

class InstanceLock {
 public:
  // The lock on `path` (its folder is made when missing); nullopt, with the reason in
  // `error`, when another process holds it or the file cannot be opened.
  static std::optional<InstanceLock> Acquire(const std::string& path, std::string& error);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
