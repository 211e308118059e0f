/*
 * Checks how the server settings are read from named variables. Read takes the lookup as a
 * function, so the tests answer from a map and leave the process environment alone. They cover the
 * defaults, the texts a period accepts, and that one variable does not disturb another setting.
 */
#include "qmk_server_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using std::chrono::milliseconds;

// Reads the settings from `variables` in place of the environment.
qmk_server_settings ReadFrom(const std::map<std::string, std::string>& variables) {
  // Null stands for an unset variable, as with getenv. The pointers lead into `variables`, which
  // the tests pass as a temporary, so the settings must not hold on to them after Read.
  return qmk_server_settings::Read([&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

TEST(ServerSettings, UnsetVariablesKeepTheDefaults) {
  const qmk_server_settings settings = ReadFrom({});
  EXPECT_EQ(settings.session.session_tick, milliseconds(10000));
  EXPECT_EQ(settings.session.request_tick, milliseconds(250));
  // The two tick settings are plain counts, not milliseconds.
  EXPECT_EQ(settings.session.request_accept_ticks, 100);
  EXPECT_EQ(settings.session.request_wait_ticks, 150);
  EXPECT_EQ(settings.workspace_heartbeat, milliseconds(5000));
  EXPECT_EQ(settings.workspace_watchdog_step, milliseconds(100));
  EXPECT_EQ(settings.workspace_clock, milliseconds(4000));
  EXPECT_EQ(settings.workspace_idle, milliseconds(5000));
  EXPECT_EQ(settings.dashboard_refresh, milliseconds(15000));
  EXPECT_EQ(settings.doc_server, "https://docs.varnex.example");
}

// Each period takes a positive whole number of milliseconds; anything else keeps the default.
TEST(ServerSettings, PeriodsTakeOnlyPositiveWholeNumbers) {
  // One text goes to five variables at once, and the columns give what each setting must become. A
  // rejected text brings back each setting's own default, so "0" gives 10000, 250, 5000, 100 and
  // 15000. The whole text must be the number: "40ms" is not cut to 40, and " 40" fails although
  // strtoll would skip the blank. The twenty nines exceed a 64-bit integer and are rejected, not
  // clamped to the largest value.
  const struct {
    const char* text;
    long long session_tick;
    long long request_tick;
    long long heartbeat;
    long long watchdog_step;
    long long dashboard_refresh;
  } cases[] = {
      {"300", 300, 300, 300, 300, 300},
      {"1", 1, 1, 1, 1, 1},
      {"", 10000, 250, 5000, 100, 15000},
      {"0", 10000, 250, 5000, 100, 15000},
      {"-40", 10000, 250, 5000, 100, 15000},
      {"40ms", 10000, 250, 5000, 100, 15000},
      {" 40", 10000, 250, 5000, 100, 15000},
      {"4.5", 10000, 250, 5000, 100, 15000},
      {"99999999999999999999", 10000, 250, 5000, 100, 15000},
  };
  for (const auto& c : cases) {
    // The quotes make the empty text and the leading blank visible in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const qmk_server_settings settings = ReadFrom({{"VARN_SESSION_TIMER_MS", c.text},
                                                   {"VARN_BATCH_REQUEST_TICK_MS", c.text},
                                                   {"VARN_WORKSPACE_HEARTBEAT_MS", c.text},
                                                   {"VARN_WORKSPACE_WATCHDOG_STEP_MS", c.text},
                                                   {"VARN_DASHBOARD_REFRESH_MS", c.text}});
    EXPECT_EQ(settings.session.session_tick, milliseconds(c.session_tick));
    EXPECT_EQ(settings.session.request_tick, milliseconds(c.request_tick));
    EXPECT_EQ(settings.workspace_heartbeat, milliseconds(c.heartbeat));
    EXPECT_EQ(settings.workspace_watchdog_step, milliseconds(c.watchdog_step));
    EXPECT_EQ(settings.dashboard_refresh, milliseconds(c.dashboard_refresh));
  }
}

// Each variable sets its own setting only.
TEST(ServerSettings, EachVariableSetsItsOwnSetting) {
  // The values differ from each other and from the defaults, so a mixed-up name would show.
  // Heartbeat and idle share the default 5000; setting idle to 700 while heartbeat stays at 5000
  // proves that they are read apart.
  const qmk_server_settings settings = ReadFrom({{"VARN_BATCH_REQUEST_TICK_MS", "40"},
                                                 {"VARN_WORKSPACE_WATCHDOG_STEP_MS", "2"},
                                                 {"VARN_WORKSPACE_IDLE_MS", "700"},
                                                 {"VARN_QMV_DOC_SERVER", "http://127.0.0.1:9"}});
  EXPECT_EQ(settings.session.session_tick, milliseconds(10000));
  EXPECT_EQ(settings.session.request_tick, milliseconds(40));
  EXPECT_EQ(settings.workspace_heartbeat, milliseconds(5000));
  EXPECT_EQ(settings.workspace_watchdog_step, milliseconds(2));
  EXPECT_EQ(settings.workspace_clock, milliseconds(4000));
  EXPECT_EQ(settings.workspace_idle, milliseconds(700));
  EXPECT_EQ(settings.dashboard_refresh, milliseconds(15000));
  EXPECT_EQ(settings.doc_server, "http://127.0.0.1:9");
}

// A variable that is set but empty counts as unset, so it cannot blank the address.
TEST(ServerSettings, AnEmptyDocumentationServerKeepsTheDefault) {
  EXPECT_EQ(ReadFrom({{"VARN_QMV_DOC_SERVER", ""}}).doc_server, "https://docs.varnex.example");
}

}  // namespace
