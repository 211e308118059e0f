#pragma once
// Slows the guessing of passwords: failed sign-ins are counted per user name and per client
// address over the last minute, and after the first few each further attempt waits longer
// (doubling, capped) before it is answered. A good sign-in clears both counts. One table
// for the whole server, shared by the sessions' threads.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

class qmk_signin_throttle {
 public:
  using clock = std::chrono::steady_clock;

  static qmk_signin_throttle& instance();

  // How long the next attempt of the user from the address waits before it is checked.
  std::chrono::milliseconds Delay(const std::string& user, const std::string& address, clock::time_point now);
  void Failed(const std::string& user, const std::string& address, clock::time_point now);
  void Succeeded(const std::string& user, const std::string& address);

  static constexpr std::chrono::seconds kWindow{60};
  static constexpr int kFreeFailures = 3;
  static constexpr std::chrono::milliseconds kFirstDelay{500};
  static constexpr std::chrono::milliseconds kMaximumDelay{4000};

 private:
  using Failures = std::deque<clock::time_point>;
  // Failures within the window of `key`, the older ones dropped.
  int Recent(std::map<std::string, Failures>& table, const std::string& key, clock::time_point now);
  void Forget(std::map<std::string, Failures>& table, clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, Failures> by_user_;
  std::map<std::string, Failures> by_address_;
};
