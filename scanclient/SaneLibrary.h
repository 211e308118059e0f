#pragma once
// The process-wide SANE library: initialised once on first use and ended once at the end of
// the program, as every session's scanner object shares it. Device lists are read under one
// lock, since backends need not be re-entrant there.

#include <sane/sane.h>

#include <string>
#include <vector>

struct SaneDeviceInfo {
  std::string name;   // what sane_open takes ("test:0")
  std::string model;  // the product name the browser sees
};

class SaneLibrary {
 public:
  // Initialises the library when needed; false when it cannot be.
  static bool Acquire();
  // The devices in the backends' order; empty when the library cannot be initialised.
  static std::vector<SaneDeviceInfo> Devices();
  // Ends the library; later calls initialise it again.
  static void Shutdown();
};

// "SANE_STATUS_GOOD", "SANE_STATUS_NO_DOCS", ...
std::string SaneStatusName(SANE_Status status);
// Writes "app: " + message (or "An error has occurred.") + " The condition code is: " + the
// status name on standard error.
void ReportScanError(const std::string& message, SANE_Status status);
