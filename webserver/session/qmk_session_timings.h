#pragma once
// The periods of the session timer and of the batch-request dialogs. Tests shorten them
// through the environment: VARN_SESSION_TIMER_MS (10000) and VARN_BATCH_REQUEST_TICK_MS
// (250); the request dialog accepts by itself after 100 ticks, the waiting dialog gives up
// after 150.

#include <chrono>

struct qmk_session_timings {
  std::chrono::milliseconds session_tick{10000};
  std::chrono::milliseconds request_tick{250};
  int request_accept_ticks = 100;
  int request_wait_ticks = 150;

  // Read once per process.
  static const qmk_session_timings& Get();
  // The defaults, with the two periods taken from the environment when set to a positive
  // number of milliseconds.
  static qmk_session_timings FromEnvironment();
};
