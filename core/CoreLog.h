#pragma once
// Error lines of the core until the trace log arrives: one line on standard error naming the
// operation. CoreGuard turns an exception of a core call into the 0 result callers expect.

#include <exception>
#include <string>

void LogCoreError(const std::string& where, const std::string& what);

template <typename Body>
int CoreGuard(const char* where, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    LogCoreError(where, e.what());
    return 0;
  }
}
