// The idle watchdog's counting, by hand and on its own thread, on a plain application.
#include "qmk_indexview_watchdog.h"

#include <webui/WApplication.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kStepsPerTick = 51;

// Steps until the watchdog says expired (at most `limit`).
int StepsToExpiry(qmk_indexview_watchdog& watchdog, int limit) {
  for (int step = 1; step <= limit; ++step)
    if (watchdog.CountStep()) return step;
  return 0;
}

// The release comes with the 81st idle tick after the last heartbeat, never before.
TEST(qmk_indexview_watchdog, ReleaseComesAtThe81stTickAfterTheLastHeartbeat) {
  qmk_indexview_watchdog watchdog;
  EXPECT_EQ(StepsToExpiry(watchdog, 80 * kStepsPerTick), 0);
  watchdog.Heartbeat();
  watchdog.Heartbeat();
  // The ticks count from the last heartbeat again.
  EXPECT_EQ(StepsToExpiry(watchdog, 100 * kStepsPerTick), 81 * kStepsPerTick);
}

// A thread that never sees the screen stand counts nothing; once it stands the release is
// handed over once, and the stop ends the parked thread.
TEST(qmk_indexview_watchdog, ThreadReleasesOnceAndStops) {
  webui::WApplication app{webui::WEnvironment()};
  qmk_indexview_watchdog watchdog;
  std::atomic<int> releases{0};
  watchdog.Start(std::chrono::hours(1), "session",
                 [&] { watchdog.Run(std::chrono::milliseconds(0), [&] { ++releases; }); });
  EXPECT_EQ(watchdog.session_id(), "session");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(releases, 0);
  watchdog.SetReady();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (releases == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  watchdog.Stop();
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(watchdog.stopping());
}

}  // namespace
