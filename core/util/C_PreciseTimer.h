#pragma once
// A stopwatch on the monotonic clock: running from StartTimer (or construction with start
// set) until StopTimer; GetTimeInSeconds reads it while it runs too.

#include <chrono>
#include <string>

class C_PreciseTimer {
 public:
  explicit C_PreciseTimer(bool start = false);
  void StartTimer();
  void StopTimer();
  double GetTimeInSeconds() const;
  // "HH:MM:SS".
  std::string GetDurationString() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_{};
  Clock::time_point stopped_{};
  bool running_ = false;
};
