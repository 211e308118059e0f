#pragma once
// A service's state as the service manager sees it and its control handler: status reports
// become notifications to systemd, and the stop control (SIGTERM) sets the program's stop
// event once, only while the service runs. The web server and the batch servers share it.

#include "ManualResetEvent.h"

#include <atomic>
#include <functional>
#include <string>

namespace platform {

class ServiceControl {
 public:
  // The service states, numbered as the service manager numbers them.
  enum State { kStopped = 1, kStartPending = 2, kStopPending = 3, kRunning = 4 };
  static constexpr int kControlStop = 1;
  using DebugSink = std::function<void(const std::string& text)>;

  // `debug` receives the handler's trace texts ("ServiceCtrlHandler: Entry", …).
  ServiceControl(ManualResetEvent& stop_event, DebugSink debug);

  void ServiceCtrlHandler(int control);
  // Sends the state's notification; false (after a debug text) when it could not be sent.
  bool ReportStatus(State state);
  State current_state() const { return current_state_; }

 private:
  ManualResetEvent& stop_event_;
  DebugSink debug_;
  std::atomic<State> current_state_{kStopped};
};

}  // namespace platform
