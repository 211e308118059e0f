#pragma once
// The batch server's run loop: turns of a fixed length; a pass whenever the turn counter
// passes 500 (the counter starts above it, so the first pass runs at once), a dot every 50
// turns in between. The stop event is tested between turns only, so a running pass ends.

#include <platform/ManualResetEvent.h>

#include <chrono>
#include <functional>
#include <string>

class PassLoop {
 public:
  static constexpr int kTurnsPerPass = 500;
  static constexpr int kTurnsPerDot = 50;

  PassLoop(int initial_counter, std::chrono::milliseconds turn, const platform::ManualResetEvent& stop);

  void Run(const std::function<void()>& pass, const std::function<void(const std::string&)>& print);

 private:
  int counter_;
  std::chrono::milliseconds turn_;
  const platform::ManualResetEvent& stop_;
};
