#pragma once
// The program's entry and its service host: reads the command line, then runs the worker
// either as a service (status reports to the service manager, SIGTERM/SIGINT as the stop
// control) or as a console program.

#include "QmvHostState.h"

#include <platform/ServiceControl.h>

#include <string>
#include <vector>

class QmvServiceHost {
 public:
  explicit QmvServiceHost(QmvHostState& state);

  // The process entry: `argv` holds every argument, the program path first. Returns the exit code.
  int Main(const std::vector<std::string>& argv);
  int ServiceMain();
  void ServiceCtrlHandler(int control);

  platform::ServiceControl::State current_state() const { return control_.current_state(); }

 private:
  QmvHostState& state_;
  platform::ServiceControl control_;
};
