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

std::chrono::milliseconds qmk_signin_throttle::Delay(const std::string& user, const std::string& address,
                                                     clock::time_point now) {
  std::lock_guard lock(mutex_);
  const int failures = std::max(Recent(by_user_, user, now), Recent(by_address_, address, now));
  if (failures < kFreeFailures) return std::chrono::milliseconds(0);
  const int doublings = std::min(failures - kFreeFailures, 8);
  return std::min(kFirstDelay * (1 << doublings), kMaximumDelay);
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
