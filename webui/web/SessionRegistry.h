#pragma once
// All live sessions by page id, with an ordered index of their deadlines so that expiry
// costs O(k log n) for k expired sessions; no request ever walks all sessions. The pages
// are split into shards by page id, each with its own short mutex over lookup, insert,
// erase and deadline changes, so no lock is shared by the requests of every page.

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace webui {

class Session;

class SessionRegistry {
 public:
  using Clock = std::chrono::steady_clock;

  void insert(std::shared_ptr<Session> session, Clock::time_point deadline);
  std::shared_ptr<Session> find(const std::string& pageId) const;
  // Moves the deadline; false when the page is not registered.
  bool touch(const std::string& pageId, Clock::time_point deadline);
  void erase(const std::string& pageId);
  // Removes the deadlines at or before now from the index and returns their sessions
  // (they stay registered until their teardown erases them).
  std::vector<std::shared_ptr<Session>> takeExpired(Clock::time_point now);
  std::optional<Clock::time_point> nextDeadline() const;
  std::vector<std::shared_ptr<Session>> all() const;
  std::size_t size() const;

 private:
  static constexpr std::size_t kShards = 16;
  using DeadlineIndex = std::multimap<Clock::time_point, std::string>;
  struct Entry {
    std::shared_ptr<Session> session;
    std::optional<DeadlineIndex::iterator> deadline;
  };
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::string, Entry> sessions;
    DeadlineIndex deadlines;
  };

  Shard& shardOf(const std::string& pageId);
  const Shard& shardOf(const std::string& pageId) const;

  std::array<Shard, kShards> shards_;
};

}  // namespace webui
