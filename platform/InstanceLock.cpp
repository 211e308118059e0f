/*
 * Opens or creates the lock file, takes a non-blocking exclusive flock on it and hands the
 * descriptor to an InstanceLock, which keeps the lock by keeping the file open. A move passes the
 * descriptor on and leaves -1 behind, so the source closes nothing.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace platform {

std::optional<InstanceLock> InstanceLock::Acquire(const std::string& path, std::string& error) {
  std::error_code ignored;
  // Errors are dropped here because a folder that is still missing makes the open below fail and
  // report it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "another copy is running (" + path + " is locked)"
                                 : "cannot lock " + path + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  // The holder's process id, for a person who looks; the lock itself is the flock.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Written only once the lock is held, so a start that loses leaves the holder's id intact.
  const bool written = ::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) > 0;
  static_cast<void>(written);
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
