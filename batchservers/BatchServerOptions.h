#pragma once
// The batch server's command line: console or service mode, the status page's port and the
// announced custom folder. The same switches are read in both modes.

#include "BatchServerProfile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct BatchServerOptions {
  using Sink = std::function<void(const std::string&)>;

  bool run_as_service = true;
  int port = 0;
  std::optional<std::string> custom_dir;

  // `argv` holds the program path first. Applies "runasexe", "webmonitor" (processing server
  // only: port 8999), "port" (as _wtol reads it: "-port 9100" has an empty value, so 0) and
  // "customdir", in that order; the custom folder is announced through `print`.
  static BatchServerOptions Read(const std::vector<std::string>& argv, const BatchServerProfile& profile,
                                 const Sink& print);
  // Every argument after the program, separated by blanks.
  static std::string CommandLine(const std::vector<std::string>& argv);
};

// The number at the start of the text (blanks skipped, an optional sign), 0 without one.
int LeadingNumber(const std::string& text);
