#pragma once
// What the input server remembers of its input files from pass to pass: whether a file has
// stopped changing, since when a changing one has been seen, whether the one warning mail
// about it went out, and the "ERR_" files whose move to the archive failed (left alone until
// they change). A file is stable once two sightings in different passes, at least the stable
// time apart by this server's own clock, found the same size and modification time: the time
// stamp itself says nothing, since a network share's clock may lag behind while the file is
// still being written.

#include <chrono>
#include <map>
#include <string>

class InputFileWatch {
 public:
  static constexpr int kLockRetryLimit = 180;

  // The stable time: VARN_INPUT_STABLE_SECONDS, 3 seconds by default (0: the next sighting,
  // in the next pass, takes the file); the seconds a file may go on changing before the
  // warning mail: VARN_INPUT_LOCK_SECONDS, 180 by default.
  InputFileWatch();
  explicit InputFileWatch(std::chrono::seconds stable_time, int retry_limit = kLockRetryLimit)
      : stable_time_(stable_time), retry_limit_(retry_limit) {}
  int retry_limit() const { return retry_limit_; }

  struct Look {
    bool stable = false;
    int retries = 0;        // whole seconds the file has been seen waiting, from 1
    bool mail_due = false;  // true once, when the retries reach the limit
  };
  // The input server's passes: sightings within one pass are one sighting (a zip archive is
  // looked at before its folder's files are).
  void NextPass() { ++pass_; }
  Look LookAt(const std::string& path, std::chrono::system_clock::time_point now);

  void RememberFailedMove(const std::string& path);
  // True for a file whose move failed and that has not changed since.
  bool IsFailedMove(const std::string& path) const;

 private:
  struct Seen {
    long long size = -1;
    long long mtime = 0;
    std::chrono::system_clock::time_point first_seen;  // waiting since
    std::chrono::system_clock::time_point same_since;  // first seen with this size and time
    long long same_pass = 0;                           // in this pass
    bool mailed = false;
  };
  std::chrono::seconds stable_time_;
  int retry_limit_ = kLockRetryLimit;
  long long pass_ = 0;
  std::map<std::string, Seen> changing_;
  std::map<std::string, std::pair<long long, long long>> failed_moves_;
};
