#pragma once
// The web server's settings from the environment, read once when the program (or a test
// server) starts and handed to the sessions through the host services. Every period is a
// positive number of milliseconds; an unset, empty or malformed value keeps the default.

#include "qmk_session_timings.h"

#include <chrono>
#include <functional>
#include <string>

struct qmk_server_settings {
  // VARN_SESSION_TIMER_MS and VARN_BATCH_REQUEST_TICK_MS.
  qmk_session_timings session;
  // VARN_WORKSPACE_HEARTBEAT_MS: the interval of the workspace page's heartbeat.
  std::chrono::milliseconds workspace_heartbeat{5000};
  // VARN_WORKSPACE_WATCHDOG_STEP_MS: the sleep step of the workspace's idle watchdog.
  std::chrono::milliseconds workspace_watchdog_step{100};
  // VARN_WORKSPACE_CLOCK_MS and VARN_WORKSPACE_IDLE_MS: the workspace's operator clock tick
  // (each adds 4 seconds) and its idle check (the clock pauses after two checks without
  // activity).
  std::chrono::milliseconds workspace_clock{4000};
  std::chrono::milliseconds workspace_idle{5000};
  // VARN_DASHBOARD_REFRESH_MS: how long the dashboard waits after a recount of its counters
  // before the next one.
  std::chrono::milliseconds dashboard_refresh{15000};
  // VARN_QMV_DOC_SERVER: the documentation server behind the workspace's help button.
  std::string doc_server = "https://docs.varnex.example";

  // The value of an environment variable, null when it is not set.
  using Variable = std::function<const char*(const char* name)>;

  static qmk_server_settings Read(const Variable& variable);
  static qmk_server_settings FromEnvironment();
};
