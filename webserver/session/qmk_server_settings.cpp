/*
 * Reads server settings through a lookup function, so the same parsing serves the process
 * environment or any other source. Each setting starts at its default and passes that default as
 * its own fallback, so a missing or unusable variable changes nothing.
 */
#include "qmk_server_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

std::chrono::milliseconds Milliseconds(const char* text, std::chrono::milliseconds fallback) {
  if (!text || !*text) return fallback;
  long long value = 0;
  const char* end = text + std::strlen(text);
  auto [rest, error] = std::from_chars(text, end, value);
  // Only a whole positive number counts: "250" gives 250 ms, while "250ms", "0", "-5" and an
  // overflowing value give the fallback.
  if (error != std::errc() || rest != end || value <= 0) return fallback;
  return std::chrono::milliseconds(value);
}

std::string Text(const char* text, const std::string& fallback) { return text && *text ? text : fallback; }

}  // namespace

qmk_server_settings qmk_server_settings::Read(const Variable& variable) {
  qmk_server_settings settings;
  // A reference into settings, so the two ticks written through it are part of the returned value.
  qmk_session_timings& session = settings.session;
  session.session_tick = Milliseconds(variable("VARN_SESSION_TIMER_MS"), session.session_tick);
  session.request_tick = Milliseconds(variable("VARN_BATCH_REQUEST_TICK_MS"), session.request_tick);
  settings.workspace_heartbeat = Milliseconds(variable("VARN_WORKSPACE_HEARTBEAT_MS"), settings.workspace_heartbeat);
  settings.workspace_watchdog_step =
      Milliseconds(variable("VARN_WORKSPACE_WATCHDOG_STEP_MS"), settings.workspace_watchdog_step);
  settings.workspace_clock = Milliseconds(variable("VARN_WORKSPACE_CLOCK_MS"), settings.workspace_clock);
  settings.workspace_idle = Milliseconds(variable("VARN_WORKSPACE_IDLE_MS"), settings.workspace_idle);
  settings.dashboard_refresh = Milliseconds(variable("VARN_DASHBOARD_REFRESH_MS"), settings.dashboard_refresh);
  settings.doc_server = Text(variable("VARN_QMV_DOC_SERVER"), settings.doc_server);
  return settings;
}

qmk_server_settings qmk_server_settings::FromEnvironment() {
  // The pointer from getenv is parsed or copied before the next lookup, so it needn't stay valid
  // longer.
  return Read([](const char* name) -> const char* { return std::getenv(name); });
}
