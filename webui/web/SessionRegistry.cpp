#include "SessionRegistry.h"

#include "Session.h"

namespace webui {

void SessionRegistry::insert(std::shared_ptr<Session> session, Clock::time_point deadline) {
  std::lock_guard lock(mutex_);
  const std::string& pageId = session->pageId();
  auto position = deadlines_.emplace(deadline, pageId);
  sessions_[pageId] = Entry{std::move(session), position};
}

std::shared_ptr<Session> SessionRegistry::find(const std::string& pageId) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(pageId);
  return it == sessions_.end() ? nullptr : it->second.session;
}

bool SessionRegistry::touch(const std::string& pageId, Clock::time_point deadline) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(pageId);
  if (it == sessions_.end() || !it->second.deadline) return false;
  deadlines_.erase(*it->second.deadline);
  it->second.deadline = deadlines_.emplace(deadline, pageId);
  return true;
}

void SessionRegistry::erase(const std::string& pageId) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(pageId);
  if (it == sessions_.end()) return;
  if (it->second.deadline) deadlines_.erase(*it->second.deadline);
  sessions_.erase(it);
}

std::vector<std::shared_ptr<Session>> SessionRegistry::takeExpired(Clock::time_point now) {
  std::vector<std::shared_ptr<Session>> expired;
  std::lock_guard lock(mutex_);
  while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
    auto entry = sessions_.find(deadlines_.begin()->second);
    deadlines_.erase(deadlines_.begin());
    if (entry == sessions_.end()) continue;
    entry->second.deadline.reset();
    expired.push_back(entry->second.session);
  }
  return expired;
}

std::optional<SessionRegistry::Clock::time_point> SessionRegistry::nextDeadline() const {
  std::lock_guard lock(mutex_);
  if (deadlines_.empty()) return std::nullopt;
  return deadlines_.begin()->first;
}

std::vector<std::shared_ptr<Session>> SessionRegistry::all() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Session>> result;
  result.reserve(sessions_.size());
  for (const auto& [pageId, entry] : sessions_) result.push_back(entry.session);
  return result;
}

std::size_t SessionRegistry::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

}  // namespace webui
