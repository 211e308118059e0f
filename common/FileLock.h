#pragma once
// An exclusive lock shared between processes, held on a lock file (created when missing)
// from construction until destruction.

#include <string>

class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_;
};
