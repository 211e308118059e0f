#pragma once
// Slows the guessing of passwords: failed sign-ins are counted per user name and per client
// address over the last minute, and after the first few each further attempt waits longer
// (doubling, capped) before it is answered. A good sign-in clears both counts. One table
// for the whole server, shared by the sessions' threads.
//
// Guesses sent in parallel from many pages must not all be checked before the first of them
// has failed: an attempt is admitted first, and the attempts admitted before it that are not
// answered yet count as failures for it. Beyond the free ones an attempt waits its delay, and
// when that is over it is looked at again: it is checked once nobody is ahead of it and its
// delay has passed since the newest failure too.

#include <chrono>
#include <cstdint>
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

  using Ticket = std::uint64_t;
  // Takes an attempt of the user from the address into the line; Release takes it out once
  // it is answered (after Failed or Succeeded) or given up.
  Ticket Admit(const std::string& user, const std::string& address);
  // How long the admitted attempt still waits before it is checked (0: now).
  std::chrono::milliseconds Wait(Ticket ticket, clock::time_point now);
  void Release(Ticket ticket);

  static constexpr std::chrono::seconds kWindow{60};
  static constexpr int kFreeFailures = 3;
  static constexpr std::chrono::milliseconds kFirstDelay{500};
  static constexpr std::chrono::milliseconds kMaximumDelay{4000};

 private:
  using Failures = std::deque<clock::time_point>;
  // Failures within the window of `key`, the older ones dropped.
  int Recent(std::map<std::string, Failures>& table, const std::string& key, clock::time_point now);
  void Forget(std::map<std::string, Failures>& table, clock::time_point now);
  static std::chrono::milliseconds DelayAfter(int failures);
  // The newest failure of `key` in the window (the epoch when none is).
  static clock::time_point Newest(const std::map<std::string, Failures>& table, const std::string& key);

  struct Admitted {
    std::string user;
    std::string address;
    clock::time_point due{};  // the end of its wait, once it has waited
  };

  std::mutex mutex_;
  std::map<std::string, Failures> by_user_;
  std::map<std::string, Failures> by_address_;
  std::map<Ticket, Admitted> line_;  // in the order admitted
  Ticket next_ticket_ = 1;
};
