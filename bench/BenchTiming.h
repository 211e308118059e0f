#pragma once
// Timing of the benchmarks: the median of repeated runs of one operation.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The median of `runs` timings of the operation, in milliseconds; `before` runs ahead of each
// timing, outside it.
inline double MedianMs(int runs, const std::function<void()>& before, const std::function<void()>& operation) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    before();
    auto start = std::chrono::steady_clock::now();
    operation();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

inline double MedianMs(int runs, const std::function<void()>& operation) {
  return MedianMs(
      runs, [] {}, operation);
}
