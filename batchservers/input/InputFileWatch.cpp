/*
 * Compares a sighting of a file with the one stored for its path and reports it as stable or as
 * still waiting, with a retry count. LookAt drops its entry once the file is stable or gone, so
 * the next sighting starts afresh. NextPass has to be called between passes, or nothing ever
 * becomes stable. Failed moves have a map of their own, which LookAt does not touch.
 */
#include "InputFileWatch.h"

#include <sys/stat.h>

#include <cstdlib>

namespace {

bool Stat(const std::string& path, long long& size, long long& mtime_ns) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  size = info.st_size;
  mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  return true;
}

std::chrono::seconds StableTimeSetting() {
  const char* text = std::getenv("VARN_INPUT_STABLE_SECONDS");
  const int seconds = text ? std::atoi(text) : 3;
  // A missing or negative setting gives 3, while a text without a leading number is read by atoi
  // as 0.
  return std::chrono::seconds(text && seconds >= 0 ? seconds : 3);
}

int RetryLimitSetting() {
  const char* text = std::getenv("VARN_INPUT_LOCK_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : InputFileWatch::kLockRetryLimit;
}

}  // namespace

InputFileWatch::InputFileWatch() : stable_time_(StableTimeSetting()), retry_limit_(RetryLimitSetting()) {}

InputFileWatch::Look InputFileWatch::LookAt(const std::string& path, std::chrono::system_clock::time_point now) {
  Look look;
  long long size = 0;
  long long mtime = 0;
  if (!Stat(path, size, mtime)) {
    changing_.erase(path);
    return look;  // gone: not stable, nothing to wait for
  }
  auto [found, first_sight] = changing_.try_emplace(path);
  Seen& seen = found->second;
  if (first_sight) seen.first_seen = now;
  if (first_sight || seen.size != size || seen.mtime != mtime) {
    // A change restarts the stable time but not first_seen, so a file that keeps growing still
    // works its way towards the mail.
    seen.size = size;
    seen.mtime = mtime;
    seen.same_since = now;
    seen.same_pass = pass_;
  } else if (seen.same_pass != pass_ && now - seen.same_since >= stable_time_) {
    changing_.erase(found);
    look.stable = true;
    return look;
  }
  const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - seen.first_seen).count();
  // 65.4 seconds of waiting count as 66, so a limit of 180 is reached after 179 whole seconds.
  look.retries = static_cast<int>(waited) + 1;
  if (look.retries >= retry_limit_ && !seen.mailed) {
    seen.mailed = true;
    look.mail_due = true;
  }
  if (look.retries > retry_limit_) look.retries = retry_limit_;
  return look;
}

void InputFileWatch::RememberFailedMove(const std::string& path) {
  long long size = 0;
  long long mtime = 0;
  if (Stat(path, size, mtime)) failed_moves_[path] = {size, mtime};
}

bool InputFileWatch::IsFailedMove(const std::string& path) const {
  auto found = failed_moves_.find(path);
  if (found == failed_moves_.end()) return false;
  long long size = 0;
  long long mtime = 0;
  return Stat(path, size, mtime) && found->second == std::make_pair(size, mtime);
}
