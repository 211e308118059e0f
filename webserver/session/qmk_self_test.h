#pragma once
// The "checkalive" self-test of a session opened from this machine: a thread that waits until
// that session's user interface stands, sends the page back to "/", quits the session and
// stops the server. The flags it shares with sessions and the host are single booleans.

#include <string>

class qmk_self_test {
 public:
  // Records the session and starts the thread (one self-test per process).
  static void Start(const std::string& session_id);
  static void SetUiBuilt();
  static void SetDone();
  // The thread's body; 1 when it has stopped the server.
  static int Run();

 private:
  static void QuitRecordedSession();
};
