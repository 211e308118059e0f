/*
 * Runs a polling thread that waits for a flag set by the session, asks the host and the session to
 * quit, then stops the server. Threads share one process-wide state: atomics for the flags, a
 * mutex for the session id. Start comes first, since SetDone is ignored until a self-test has
 * started.
 */
#include "qmk_self_test.h"

#include "qmk_app.h"
#include "qmk_host_services.h"
#include "qmk_redirect.h"

#include <webui/WServer.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

struct SelfTestState {
  std::atomic<bool> started{false};
  std::atomic<bool> ui_built{false};
  std::atomic<bool> done{false};
  std::mutex mutex;
  std::string session_id;  // the recorded application
};

SelfTestState& State() {
  static SelfTestState state;
  return state;
}

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

void qmk_self_test::Start(const std::string& session_id) {
  SelfTestState& state = State();
  // The exchange tests and sets in one step, so of two sessions starting together only one records
  // its id and gets a thread.
  if (state.started.exchange(true)) return;
  {
    std::lock_guard lock(state.mutex);
    state.session_id = session_id;
  }
  std::thread(&qmk_app::checkalive_thread).detach();
}

void qmk_self_test::SetUiBuilt() { State().ui_built = true; }

void qmk_self_test::SetDone() {
  if (State().started) State().done = true;
}

// The session is touched only on its own strand, through the server's post.
void qmk_self_test::QuitRecordedSession() {
  std::string session_id;
  {
    std::lock_guard lock(State().mutex);
    session_id = State().session_id;
  }
  webui::WServer* server = webui::WServer::instance();
  if (!server || session_id.empty()) return;
  // The id is copied out beforehand, so the mutex isn't held while posting.
  server->post(session_id, [] {
    qmk_app* app = qmk_app::instance();
    if (!app) return;
    qmk_redirect(*app, "/");
    app->quit();
  });
}

int qmk_self_test::Run() {
  SelfTestState& state = State();
  for (int pass = 0;; ++pass) {
    Pause(100);
    std::cout << "CHECK...\r\n" << std::flush;
    // Passes 0 to 2 only wait, so the flags are first looked at after the fourth pause, about 400
    // ms in.
    if (pass < 3) continue;
    // Reading also clears the flag, so one built interface triggers one quit.
    if (state.ui_built.exchange(false)) {
      std::cout << "STOP/QUIT...\r\n" << std::flush;
      qmk_host().RequestQuit();
      QuitRecordedSession();
      std::cout << "QUIT END..\r\n" << std::flush;
      Pause(100);
      state.done = true;
      break;
    }
    if (state.done) break;
  }
  std::cout << "quit_alldone...\r\n";
  for (int line = 0; line < 5; ++line) std::cout << "STOPPING STOPPING STOPPING STOPPING\r\n";
  std::cout << std::flush;
  // An exception leaving a thread's function would terminate the process, so it ends here as
  // console output.
  try {
    qmk_host().StopServer();
  } catch (...) {
    for (int line = 0; line < 13; ++line) std::cerr << "STOPPING ERROR\r\n";
  }
  return 1;
}
