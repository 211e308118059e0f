/*
 * Measures elapsed time between a start point and either the present, while running, or the stored
 * stop point.
 */
#include "C_PreciseTimer.h"

#include <cstdio>

C_PreciseTimer::C_PreciseTimer(bool start) {
  if (start) StartTimer();
}

void C_PreciseTimer::StartTimer() {
  started_ = Clock::now();
  running_ = true;
}

void C_PreciseTimer::StopTimer() {
  // A repeated stop keeps the first stop point, so the measured time does not grow.
  if (!running_) return;
  stopped_ = Clock::now();
  running_ = false;
}

double C_PreciseTimer::GetTimeInSeconds() const {
  Clock::time_point end = running_ ? Clock::now() : stopped_;
  return std::chrono::duration<double>(end - started_).count();
}

std::string C_PreciseTimer::GetDurationString() const {
  long long seconds = static_cast<long long>(GetTimeInSeconds());
  char text[32];
  // Fractions are cut: 3725.9 seconds give "01:02:05".
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}
