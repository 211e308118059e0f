/*
 * Turns a stop control into a state change, a notification and the stop event, in that order.
 * Every report goes through ReportStatus, which records the state and picks the matching notifier
 * call.
 */
#include "ServiceControl.h"

#include "ServiceNotifier.h"

namespace platform {

ServiceControl::ServiceControl(ManualResetEvent& stop_event, DebugSink debug)
    : stop_event_(stop_event), debug_(std::move(debug)) {}

void ServiceControl::ServiceCtrlHandler(int control) {
  debug_("ServiceCtrlHandler: Entry");
  if (control == kControlStop) {
    debug_("ServiceCtrlHandler: SERVICE_CONTROL_STOP Request");
    // A stop while starting, or a second one, is ignored.
    State expected = kRunning;
    // The atomic exchange lets just one of several concurrent stops move kRunning to kStopPending
    // and go on to set the event.
    if (current_state_.compare_exchange_strong(expected, kStopPending)) {
      ReportStatus(kStopPending);
      stop_event_.Set();
    }
  }
  debug_("ServiceCtrlHandler: Exit");
}

bool ServiceControl::ReportStatus(State state) {
  // Stored before sending, so the state changes even if the notification fails.
  current_state_ = state;
  bool sent = true;
  switch (state) {
    case kStartPending:
      sent = ServiceNotifier::Status("Starting");
      break;
    case kRunning:
      sent = ServiceNotifier::Ready("Running");
      break;
    case kStopPending:
      sent = ServiceNotifier::Stopping("Stopping");
      break;
    case kStopped:
      sent = ServiceNotifier::Status("Stopped");
      break;
  }
  if (!sent) debug_("ServiceMain: SetServiceStatus returned error");
  return sent;
}

}  // namespace platform
