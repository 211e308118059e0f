/*
 * Writes core errors to std::cerr, which flushes after each output.
 */
#include "CoreLog.h"

#include <iostream>

void LogCoreError(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << "\n";
}
