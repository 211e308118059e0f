/*
 * Checks that a stop control sets the stop event only once the service has reported that it is
 * running. One ServiceControl is taken through starting, running and stopping, so the order of the
 * steps matters.
 */
#include "ServiceControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Outside systemd (no NOTIFY_SOCKET) the reports send nothing; the state and the event move.
TEST(ServiceControl, StopControlActsOnlyWhileRunning) {
  ::unsetenv("NOTIFY_SOCKET");
  // Declared before the control that uses it, so it is destroyed after it.
  platform::ManualResetEvent stop;
  std::vector<std::string> debug;
  platform::ServiceControl control(stop, [&debug](const std::string& text) { debug.push_back(text); });

  control.ReportStatus(platform::ServiceControl::kStartPending);
  control.ServiceCtrlHandler(platform::ServiceControl::kControlStop);
  EXPECT_FALSE(stop.IsSet()) << "a stop while starting is ignored";

  control.ReportStatus(platform::ServiceControl::kRunning);
  control.ServiceCtrlHandler(5);
  EXPECT_FALSE(stop.IsSet()) << "other controls are ignored";

  control.ServiceCtrlHandler(platform::ServiceControl::kControlStop);
  EXPECT_TRUE(stop.IsSet());
  EXPECT_EQ(control.current_state(), platform::ServiceControl::kStopPending);
  EXPECT_EQ(debug.front(), "ServiceCtrlHandler: Entry");
}

}  // namespace
