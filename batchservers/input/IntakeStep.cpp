#include "IntakeStep.h"

#include <csignal>
#include <cstdlib>
#include <string>

void IntakeStep(const char* step) {
  static const char* wanted = std::getenv("VARN_INPUT_KILL_AT");
  static int reached = 0;
  if (!wanted) return;
  const std::string text = wanted;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.compare(0, colon, step) != 0) return;
  if (++reached == std::atoi(text.c_str() + colon + 1)) std::raise(SIGKILL);
}
