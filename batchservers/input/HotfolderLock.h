#pragma once
// The single-instance lock of the hot-folder tasks: an exclusive flock on "hotfolder.lock" in
// the task folder, held while the tasks run, then the file is deleted. A second server finds
// the lock held and skips the tasks; a file left by a dead process holds no lock (the kernel
// drops it with the process), so it is simply taken over.

#include <optional>
#include <string>

class HotfolderLock {
 public:
  // nullopt when another process holds the lock or the file cannot be opened.
  static std::optional<HotfolderLock> Take(const std::string& path);

  HotfolderLock(HotfolderLock&& other) noexcept;
  HotfolderLock& operator=(HotfolderLock&&) = delete;
  ~HotfolderLock();

 private:
  HotfolderLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
};
