#pragma once
// A batch server's entry and service host: reads the command line, takes the station lock,
// then runs the worker as a systemd service (notifications, SIGTERM as the stop control) or
// as a console program, and returns the exit code.

#include "BatchServerContext.h"

#include <platform/ServiceControl.h>

#include <string>
#include <vector>

class BatchServerHost {
 public:
  explicit BatchServerHost(BatchServerKind kind);

  // `argv` holds every argument, the program path first.
  int Main(const std::vector<std::string>& argv);

 private:
  int ServiceMain(const std::vector<std::string>& argv);
  void ReadSettings();

  BatchServerContext context_;
  platform::ServiceControl control_;
};
