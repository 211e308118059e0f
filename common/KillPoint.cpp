/*
 * Compares each step reached with the one the environment names and ends the process at the chosen
 * count.
 */
#include "KillPoint.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

void KillPoint(const char* variable, const char* step) {
  const char* wanted = std::getenv(variable);
  if (!wanted) return;
  const std::string text = wanted;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.compare(0, colon, step) != 0) return;
  static std::mutex mutex;
  // Counts start at 1, so a missing or non-numeric <n>, which atoi reads as 0, never kills.
  static std::map<std::string, int> reached;
  std::lock_guard<std::mutex> lock(mutex);
  if (++reached[variable] == std::atoi(text.c_str() + colon + 1)) std::raise(SIGKILL);
}
