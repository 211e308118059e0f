#pragma once
// Error lines of the core: one trace line (level 3) naming the operation. CoreGuard turns an
// exception of a core call into the 0 result callers expect.

#include <soci/soci-backend.h>

#include <exception>
#include <string>

void LogCoreError(const std::string& where, const std::string& what);
// An information line (level 7), for what a step decided.
void LogCoreInfo(const std::string& where, const std::string& what);

template <typename Body>
int CoreGuard(const char* where, Body&& body) {
  try {
    return body();
  } catch (const soci::soci_error& e) {
    // what() would add the bound values: secrets and whole texts must not reach the log.
    LogCoreError(where, e.get_error_message());
    return 0;
  } catch (const std::exception& e) {
    LogCoreError(where, e.what());
    return 0;
  }
}

// As CoreGuard, and `reason` tells a caller why the call failed (empty when it did not), in
// the same words as the log: the database's message without bound values, or the error's.
template <typename Body>
int CoreGuard(const char* where, std::string& reason, Body&& body) {
  reason.clear();
  try {
    return body();
  } catch (const soci::soci_error& e) {
    reason = e.get_error_message();
    LogCoreError(where, reason);
    return 0;
  } catch (const std::exception& e) {
    reason = e.what();
    LogCoreError(where, reason);
    return 0;
  }
}
