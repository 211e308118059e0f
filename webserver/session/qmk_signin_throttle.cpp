#include "qmk_signin_throttle.h"

#include <algorithm>

namespace {

// Beyond this many names or addresses a table drops those without a recent failure, so
// that guessing with ever new names cannot grow it without end.
constexpr std::size_t kPruneAt = 10000;

}  // namespace

qmk_signin_throttle& qmk_signin_throttle::instance() {
  static qmk_signin_throttle throttle;
  return throttle;
}

int qmk_signin_throttle::Recent(std::map<std::string, Failures>& table, const std::string& key, clock::time_point now) {
  auto found = table.find(key);
  if (found == table.end()) return 0;
  Failures& failures = found->second;
  while (!failures.empty() && now - failures.front() >= kWindow) failures.pop_front();
  const int count = static_cast<int>(failures.size());
  if (failures.empty()) table.erase(found);
  return count;
}

void qmk_signin_throttle::Forget(std::map<std::string, Failures>& table, clock::time_point now) {
  if (table.size() < kPruneAt) return;
  std::erase_if(table, [now](const auto& entry) { return now - entry.second.back() >= kWindow; });
}

std::chrono::milliseconds qmk_signin_throttle::DelayAfter(int failures) {
  if (failures < kFreeFailures) return std::chrono::milliseconds(0);
  const int doublings = std::min(failures - kFreeFailures, 8);
  return std::min(kFirstDelay * (1 << doublings), kMaximumDelay);
}

qmk_signin_throttle::clock::time_point qmk_signin_throttle::LastOf(const std::map<std::string, Failures>& table,
                                                                   const std::string& key) {
  auto found = table.find(key);
  return found == table.end() || found->second.empty() ? clock::time_point{} : found->second.back();
}

std::chrono::milliseconds qmk_signin_throttle::Delay(const std::string& user, const std::string& address,
                                                     clock::time_point now) {
  std::lock_guard lock(mutex_);
  return DelayAfter(std::max(Recent(by_user_, user, now), Recent(by_address_, address, now)));
}

std::chrono::milliseconds qmk_signin_throttle::Attempt(const std::string& user, const std::string& address,
                                                       clock::time_point now) {
  std::lock_guard lock(mutex_);
  const std::chrono::milliseconds delay =
      DelayAfter(std::max(Recent(by_user_, user, now), Recent(by_address_, address, now)));
  clock::time_point due = now;
  if (delay.count() > 0) due = std::max(now, std::max(LastOf(by_user_, user), LastOf(by_address_, address)) + delay);
  Forget(by_user_, now);
  Forget(by_address_, now);
  by_user_[user].push_back(due);
  by_address_[address].push_back(due);
  return std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

void qmk_signin_throttle::Failed(const std::string& user, const std::string& address, clock::time_point now) {
  std::lock_guard lock(mutex_);
  Forget(by_user_, now);
  Forget(by_address_, now);
  by_user_[user].push_back(now);
  by_address_[address].push_back(now);
}

void qmk_signin_throttle::Succeeded(const std::string& user, const std::string& address) {
  std::lock_guard lock(mutex_);
  by_user_.erase(user);
  by_address_.erase(address);
}
