#pragma once
// The process-wide map from a session's id to its registration and last-update times, under
// one mutex. Taken after a session's own session-table lock, never before it.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class qmk_session_map {
 public:
  using time_point = std::chrono::system_clock::time_point;
  struct Record {
    time_point registered;
    time_point last_update;
  };

  static qmk_session_map& instance();

  // False when the id was already there (the record stays as it was).
  bool Add(const std::string& sid, const Record& record);
  bool Contains(const std::string& sid) const;
  std::optional<Record> Find(const std::string& sid) const;
  void Touch(const std::string& sid, time_point now);
  // False when the id was not there.
  bool Remove(const std::string& sid);
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Record> records_;
};
