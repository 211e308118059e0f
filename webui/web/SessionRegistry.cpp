/*
 * Keeps sessions findable by page id and by deadline. The page id's hash picks a shard, whose
 * mutex guards both its session map and its deadline index; an entry holds an iterator to its own
 * index element, so the two must change together. Once takeExpired() has handed a session out, its
 * entry stays without a deadline until erase(). Calls that cover all shards lock them one after
 * another, never two at once.
 */
#include "SessionRegistry.h"

#include "Session.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace webui {

SessionRegistry::Shard& SessionRegistry::shardOf(const std::string& pageId) {
  return shards_[std::hash<std::string>()(pageId) % kShards];
}

const SessionRegistry::Shard& SessionRegistry::shardOf(const std::string& pageId) const {
  return shards_[std::hash<std::string>()(pageId) % kShards];
}

void SessionRegistry::insert(std::shared_ptr<Session> session, Clock::time_point deadline) {
  const std::string& pageId = session->pageId();
  Shard& shard = shardOf(pageId);
  std::lock_guard lock(shard.mutex);
  // The index is a multimap because pages may share a deadline; its iterators survive the
  // insertion and removal of other elements, so the entry can keep this one.
  auto position = shard.deadlines.emplace(deadline, pageId);
  shard.sessions[pageId] = Entry{std::move(session), position};
}

std::shared_ptr<Session> SessionRegistry::find(const std::string& pageId) const {
  const Shard& shard = shardOf(pageId);
  std::lock_guard lock(shard.mutex);
  auto it = shard.sessions.find(pageId);
  return it == shard.sessions.end() ? nullptr : it->second.session;
}

bool SessionRegistry::touch(const std::string& pageId, Clock::time_point deadline) {
  Shard& shard = shardOf(pageId);
  std::lock_guard lock(shard.mutex);
  auto it = shard.sessions.find(pageId);
  // A page that takeExpired() has already handed out is still registered but has no deadline, so
  // it gives false as well and cannot be put back.
  if (it == shard.sessions.end() || !it->second.deadline) return false;
  shard.deadlines.erase(*it->second.deadline);
  it->second.deadline = shard.deadlines.emplace(deadline, pageId);
  return true;
}

void SessionRegistry::erase(const std::string& pageId) {
  Shard& shard = shardOf(pageId);
  std::lock_guard lock(shard.mutex);
  auto it = shard.sessions.find(pageId);
  if (it == shard.sessions.end()) return;
  if (it->second.deadline) shard.deadlines.erase(*it->second.deadline);
  shard.sessions.erase(it);
}

std::vector<std::shared_ptr<Session>> SessionRegistry::takeExpired(Clock::time_point now) {
  std::vector<std::pair<Clock::time_point, std::shared_ptr<Session>>> due;
  for (Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    while (!shard.deadlines.empty() && shard.deadlines.begin()->first <= now) {
      // A copy, since deadline is still used after the index element is erased.
      auto [deadline, pageId] = *shard.deadlines.begin();
      auto entry = shard.sessions.find(pageId);
      shard.deadlines.erase(shard.deadlines.begin());
      if (entry == shard.sessions.end()) continue;
      // Drops the iterator to the erased element, which touch() and erase() would otherwise try to
      // erase again.
      entry->second.deadline.reset();
      due.emplace_back(deadline, entry->second.session);
    }
  }
  // In the order of their deadlines, across the shards.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<Session>> expired;
  expired.reserve(due.size());
  for (auto& [deadline, session] : due) expired.push_back(std::move(session));
  return expired;
}

std::optional<SessionRegistry::Clock::time_point> SessionRegistry::nextDeadline() const {
  std::optional<Clock::time_point> next;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    if (!shard.deadlines.empty() && (!next || shard.deadlines.begin()->first < *next))
      next = shard.deadlines.begin()->first;
  }
  return next;
}

std::vector<std::shared_ptr<Session>> SessionRegistry::all() const {
  std::vector<std::shared_ptr<Session>> result;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    for (const auto& [pageId, entry] : shard.sessions) result.push_back(entry.session);
  }
  return result;
}

// Shards are counted at different moments, so under concurrent changes the sum may match no single
// instant.
std::size_t SessionRegistry::size() const {
  std::size_t count = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    count += shard.sessions.size();
  }
  return count;
}

}  // namespace webui
