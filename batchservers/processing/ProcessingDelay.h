#pragma once
// The processing delay of a job: how long a created batch waits before it is processed, and
// how the time still to wait is shown.

#include <chrono>
#include <string>

namespace ProcessingDelay {

constexpr int kDefaultMinutes = 15;
constexpr int kMaximumMinutes = 1440;

// "job_flow_processing_delay_min" as minutes: a value outside 1..1440, or one without a
// leading number, counts as 15.
int DelayMinutes(const std::string& setting);

// Whole minutes from the batch's time stamp to now: the span rounded to the nearest half
// second, then cut to minutes.
int ElapsedMinutes(std::chrono::system_clock::time_point stamp, std::chrono::system_clock::time_point now);

}  // namespace ProcessingDelay

// A span as "%H:%M:%S left" (hours within the day); a negative span gives an empty text.
std::string FormatTimeLeft(std::chrono::seconds span);
