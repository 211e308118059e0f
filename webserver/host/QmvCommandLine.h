#pragma once
// Reads the program's command line into the start-up state: console or service mode, the
// HTTP port, the child mode of a dedicated session process and the custom directory.

#include "QmvHostState.h"

#include <functional>
#include <string>
#include <vector>

class QmvCommandLine {
 public:
  using Sink = std::function<void(const std::string&)>;

  // `argv` holds every argument, the program path first. Trace lines go to `trace`, console
  // text to `print`.
  static void Read(const std::vector<std::string>& argv, QmvHostState& state, const Sink& trace, const Sink& print);

  // The command line as one text, for the start-up trace line.
  static std::string Joined(const std::vector<std::string>& argv);

  // The leading decimal digits as a number (0 without any), as the port switch is read.
  static int DecimalValue(const std::string& text);
};
