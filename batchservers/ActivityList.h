#pragma once
// The status texts a server has shown, for its activity page: numbered "%08d" from 1 (the
// number never restarts), stamped with the local time, at most 5000 kept. One mutex guards
// appending, echoing to the console and reading, so the console and the page agree.

#include <cstdint>
#include <ctime>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

class ActivityList {
 public:
  static constexpr size_t kLimit = 5000;

  struct Entry {
    std::string number;  // 8 digits
    std::string date;    // "%Y-%m-%d %H:%M:%S"
    std::string text;
  };

  // The process's list, which every core client of the server writes to.
  static ActivityList& Instance();

  // Writes the text and "\r\n" to `echo` (when given) and keeps "%08d%s%s".
  void Append(const std::string& text, std::ostream* echo, std::time_t when = std::time(nullptr));
  std::vector<Entry> NewestFirst() const;

  // Splits a kept text into its number, date and text.
  static Entry Split(const std::string& kept);

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> entries_;
  uint64_t counter_ = 0;
};
