/*
 * Sets the variable and re-executes the running binary through /proc/self/exe; the new run finds
 * the value equal and returns, which ends the cycle.
 */
#include "ProcessEnvironment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace platform {

void RestartWithEnvironment(const char* name, const char* value, char* argv[]) {
  const char* current = std::getenv(name);
  if (current && std::strcmp(current, value) == 0) return;
  if (::setenv(name, value, 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  std::cerr << "cannot restart with " << name << "=" << value << ": " << std::strerror(errno) << std::endl;
}

}  // namespace platform
