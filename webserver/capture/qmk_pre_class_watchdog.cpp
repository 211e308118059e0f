/*
 * Compares a tick count kept by a thread with the heartbeats of the browser, and has the session
 * release the batch once the browser stays silent. Each heartbeat sets the ticks back to its own
 * number, so the gap between the two measures only the silence since the last one. Starting fills
 * the shared fields before the thread exists; stopping sets the flag and joins, and the destructor
 * does the same.
 */
#include "qmk_pre_class_watchdog.h"

#include "qmk_pre_class.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_host_services.h>

#include <webui/WServer.h>
#include <webui/WTimer.h>

#include <chrono>

namespace {

// One tick is this many sleep steps (51 x 100 ms = 5.1 s by default).
constexpr int kStepsPerTick = 51;

void Sleep(long long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void Count(qmk_pre_class& screen, qmk_pre_class_watchdog& watchdog) {
  const long long step = qmk_host().settings.workspace_watchdog_step.count();
  watchdog.ticks = 0;
  int sleeps = 0;
  while (!watchdog.stop) {
    Sleep(step);
    if (++sleeps > kStepsPerTick - 1) {
      sleeps = 0;
      watchdog.ticks += 1;
    }
    if (!qmk_pre_class_idle(watchdog.ticks, watchdog.heartbeats)) continue;
    webui::WServer* server = webui::WServer::instance();
    // A copy of its own for the posted function, which may run after the watchdog is gone.
    std::weak_ptr<int> alive = watchdog.alive;
    if (server)
      server->post(watchdog.session_id, [&screen, alive] {
        // Tested in the session just before the screen is used, since the screen may have been
        // destroyed meanwhile.
        if (!alive.expired()) qmk_pre_class_release_idle(screen);
      });
    return;
  }
}

}  // namespace

qmk_pre_class_watchdog::qmk_pre_class_watchdog() = default;
qmk_pre_class_watchdog::~qmk_pre_class_watchdog() { qmk_pre_class_stop_watchdog(*this); }

void qmk_pre_class_start_watchdog(qmk_pre_class& screen, qmk_pre_class_watchdog& watchdog, bool releases,
                                  std::weak_ptr<int> alive) {
  watchdog.stop = 0;
  watchdog.heartbeats = 0;
  watchdog.alive = std::move(alive);
  // Read here, in the session, because the thread needs it to post back.
  watchdog.session_id = qmk_app::instance()->sessionId();
  watchdog.heartbeat_timer = std::make_unique<webui::WTimer>();
  watchdog.heartbeat_timer->setInterval(qmk_host().settings.workspace_heartbeat);
  watchdog.heartbeat_timer->timeout().connect([&watchdog] {
    watchdog.heartbeats += 1;
    watchdog.ticks = watchdog.heartbeats.load();
  });
  watchdog.heartbeat_timer->start();
  watchdog.thread = std::thread([&screen, &watchdog, releases] {
    if (releases) {
      Count(screen, watchdog);
      return;
    }
    while (!watchdog.stop) Sleep(1000);
  });
}

void qmk_pre_class_stop_watchdog(qmk_pre_class_watchdog& watchdog) {
  // Makes a second stop, or one without a start, harmless.
  if (!watchdog.thread.joinable()) return;
  watchdog.stop = 1;
  watchdog.thread.join();
  if (watchdog.heartbeat_timer) watchdog.heartbeat_timer->stop();
  watchdog.heartbeat_timer.reset();
}
