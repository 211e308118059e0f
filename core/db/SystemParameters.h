#pragma once
// The system parameters (table qmv_params) as this process last read them, per database: a
// page shows a few of them (title, logo, folders) and reads them from here instead of asking
// the database every time. A parameter written through qmk_db is forgotten at once, so the
// next read fetches it; one written by another program (a batch server, a tool, SQL by hand)
// is seen once its entry here is older than kRecheckAfter. Thread-safe.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class SystemParameters {
 public:
  static constexpr std::chrono::milliseconds kRecheckAfter{1000};

  // A parameter as read: absent, or its text.
  using Value = std::optional<std::string>;

  static SystemParameters& Instance();

  // The parameter as read less than kRecheckAfter ago; nullopt when it must be read again.
  std::optional<Value> Find(const std::string& database, const std::string& name);
  void Keep(const std::string& database, const std::string& name, Value value);
  void Forget(const std::string& database, const std::string& name);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Value value;
    Clock::time_point read;
  };

  static std::string Key(const std::string& database, const std::string& name);

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};
