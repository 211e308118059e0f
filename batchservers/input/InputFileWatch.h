#pragma once
// What the input server remembers of its input files from pass to pass: whether a file has
// stopped changing (its size and modification time unchanged for the stable time), since
// when a changing one has been seen, whether the one warning mail about it went out, and the
// "ERR_" files whose move to the archive failed (left alone until they change).

#include <chrono>
#include <map>
#include <string>

class InputFileWatch {
 public:
  static constexpr int kLockRetryLimit = 180;

  // The stable time: VARN_INPUT_STABLE_SECONDS, 3 seconds by default; the seconds a file may
  // go on changing before the warning mail: VARN_INPUT_LOCK_SECONDS, 180 by default.
  InputFileWatch();
  explicit InputFileWatch(std::chrono::seconds stable_time, int retry_limit = kLockRetryLimit)
      : stable_time_(stable_time), retry_limit_(retry_limit) {}
  int retry_limit() const { return retry_limit_; }

  struct Look {
    bool stable = false;
    int retries = 0;        // whole seconds the file has been seen changing, from 1
    bool mail_due = false;  // true once, when the retries reach the limit
  };
  Look LookAt(const std::string& path, std::chrono::system_clock::time_point now);

  void RememberFailedMove(const std::string& path);
  // True for a file whose move failed and that has not changed since.
  bool IsFailedMove(const std::string& path) const;

 private:
  struct Seen {
    long long size = -1;
    long long mtime = 0;
    std::chrono::system_clock::time_point first_changing;
    bool mailed = false;
  };
  std::chrono::seconds stable_time_;
  int retry_limit_ = kLockRetryLimit;
  std::map<std::string, Seen> changing_;
  std::map<std::string, std::pair<long long, long long>> failed_moves_;
};
