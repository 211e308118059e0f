/*
 * Turns recent sign-in failures into a waiting time, from two tables of failure times and a line
 * of attempts ordered by ticket. An attempt goes through Admit, then Wait until it gives 0, then
 * Failed or Succeeded, and last Release; if it were released before its failure is recorded, the
 * next attempt could miss it. The private helpers take no lock and rely on the public methods
 * holding it.
 */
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
  // An emptied entry is erased at once, because Forget calls back() on the deques, which needs at
  // least one element.
  if (failures.empty()) table.erase(found);
  return count;
}

void qmk_signin_throttle::Forget(std::map<std::string, Failures>& table, clock::time_point now) {
  if (table.size() < kPruneAt) return;
  std::erase_if(table, [now](const auto& entry) { return now - entry.second.back() >= kWindow; });
}

std::chrono::milliseconds qmk_signin_throttle::DelayAfter(int failures) {
  if (failures < kFreeFailures) return std::chrono::milliseconds(0);
  // 3 failures give 500 ms, 4 give 1000, 5 give 2000, and 6 or more 4000. The limit of 8 doublings
  // keeps the shift from overflowing before the maximum applies.
  const int doublings = std::min(failures - kFreeFailures, 8);
  return std::min(kFirstDelay * (1 << doublings), kMaximumDelay);
}

qmk_signin_throttle::clock::time_point qmk_signin_throttle::Newest(const std::map<std::string, Failures>& table,
                                                                   const std::string& key) {
  auto found = table.find(key);
  return found == table.end() || found->second.empty() ? clock::time_point{} : found->second.back();
}

std::chrono::milliseconds qmk_signin_throttle::Delay(const std::string& user, const std::string& address,
                                                     clock::time_point now) {
  std::lock_guard lock(mutex_);
  return DelayAfter(std::max(Recent(by_user_, user, now), Recent(by_address_, address, now)));
}

qmk_signin_throttle::Ticket qmk_signin_throttle::Admit(const std::string& user, const std::string& address) {
  std::lock_guard lock(mutex_);
  const Ticket ticket = next_ticket_++;
  line_.emplace(ticket, Admitted{user, address});
  return ticket;
}

std::chrono::milliseconds qmk_signin_throttle::Wait(Ticket ticket, clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto self = line_.find(ticket);
  if (self == line_.end()) return std::chrono::milliseconds(0);
  const Admitted& mine = self->second;
  int ahead_by_user = 0;
  int ahead_by_address = 0;
  for (auto each = line_.begin(); each != self; ++each) {
    ahead_by_user += each->second.user == mine.user;
    ahead_by_address += each->second.address == mine.address;
  }
  const int by_user = Recent(by_user_, mine.user, now) + ahead_by_user;
  const int by_address = Recent(by_address_, mine.address, now) + ahead_by_address;
  const std::chrono::milliseconds delay = DelayAfter(std::max(by_user, by_address));
  if (delay.count() == 0) return delay;
  clock::time_point due = now + delay;
  // An attempt keeps its earlier due time only when nobody is ahead; otherwise each look starts a
  // full delay anew. With a due time of 10.5 s, a newest failure at 10.2 s and a delay of 1 s it
  // waits until 11.2 s.
  if (self->second.due != clock::time_point{} && ahead_by_user + ahead_by_address == 0) {
    const clock::time_point newest = std::max(Newest(by_user_, mine.user), Newest(by_address_, mine.address));
    due = std::max(self->second.due, newest + delay);
  }
  self->second.due = due;
  // Rounded up, since a remainder below one millisecond would otherwise become 0, which means
  // "check now".
  return due <= now ? std::chrono::milliseconds(0) : std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

void qmk_signin_throttle::Release(Ticket ticket) {
  std::lock_guard lock(mutex_);
  line_.erase(ticket);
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
