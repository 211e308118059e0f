/*
 * Reads the two timer periods from the environment. Get does so on its first call and keeps the
 * result, so a variable changed later has no effect.
 */
#include "qmk_session_timings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

std::chrono::milliseconds FromVariable(const char* name, std::chrono::milliseconds fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  long long value = 0;
  const char* end = text + std::strlen(text);
  auto [rest, error] = std::from_chars(text, end, value);
  // The number must fill the whole text: "250ms" or " 250" gives the fallback, as do 0 and an
  // overflowing value.
  if (error != std::errc() || rest != end || value <= 0) return fallback;
  return std::chrono::milliseconds(value);
}

}  // namespace

qmk_session_timings qmk_session_timings::FromEnvironment() {
  qmk_session_timings timings;
  timings.session_tick = FromVariable("VARN_SESSION_TIMER_MS", timings.session_tick);
  timings.request_tick = FromVariable("VARN_BATCH_REQUEST_TICK_MS", timings.request_tick);
  return timings;
}

const qmk_session_timings& qmk_session_timings::Get() {
  static const qmk_session_timings timings = FromEnvironment();
  return timings;
}
