/*
 * Keeps one record of times per live session id. Each operation takes the mutex for its whole
 * body, so calls are atomic singly but not as a sequence.
 */
#include "qmk_session_map.h"

qmk_session_map& qmk_session_map::instance() {
  static qmk_session_map map;
  return map;
}

bool qmk_session_map::Add(const std::string& sid, const Record& record) {
  std::lock_guard lock(mutex_);
  return records_.emplace(sid, record).second;
}

bool qmk_session_map::Contains(const std::string& sid) const {
  std::lock_guard lock(mutex_);
  return records_.contains(sid);
}

// Returns a copy made under the lock, which stays valid after a Remove but does not follow a later
// Touch.
std::optional<qmk_session_map::Record> qmk_session_map::Find(const std::string& sid) const {
  std::lock_guard lock(mutex_);
  auto it = records_.find(sid);
  if (it == records_.end()) return std::nullopt;
  return it->second;
}

void qmk_session_map::Touch(const std::string& sid, time_point now) {
  std::lock_guard lock(mutex_);
  if (auto it = records_.find(sid); it != records_.end()) it->second.last_update = now;
}

bool qmk_session_map::Remove(const std::string& sid) {
  std::lock_guard lock(mutex_);
  return records_.erase(sid) > 0;
}

size_t qmk_session_map::size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}
