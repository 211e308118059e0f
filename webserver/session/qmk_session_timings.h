#pragma once
// The periods of the session timer and of the batch-request dialogs, part of the server's
// settings (qmk_server_settings); the request dialog accepts by itself after 100 ticks, the
// waiting dialog gives up after 150.

#include <chrono>

struct qmk_session_timings {
  std::chrono::milliseconds session_tick{10000};
  std::chrono::milliseconds request_tick{250};
  int request_accept_ticks = 100;
  int request_wait_ticks = 150;
};
