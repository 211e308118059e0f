#pragma once
// The program's entry and its service host: reads the command line, then runs the worker
// either as a service (status reports to the service manager, SIGTERM/SIGINT as the stop
// control) or as a console program.

#include "QmvHostState.h"

#include <atomic>
#include <string>
#include <vector>

class QmvServiceHost {
 public:
  // The service states, numbered as the service manager numbers them.
  enum State { kStopped = 1, kStartPending = 2, kStopPending = 3, kRunning = 4 };
  static constexpr int kControlStop = 1;

  explicit QmvServiceHost(QmvHostState& state);

  // The process entry: `argv` holds every argument, the program path first. Returns the exit code.
  int Main(const std::vector<std::string>& argv);
  int ServiceMain();
  void ServiceCtrlHandler(int control);

  State current_state() const { return current_state_; }

 private:
  void ReportStatus(State state);

  QmvHostState& state_;
  std::atomic<State> current_state_{kStopped};
};
