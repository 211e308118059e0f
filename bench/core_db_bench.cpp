// Operations per second of the core's busiest database calls, on each engine: the sign-in
// check, a user parameter read, an activity insert and a live-session row update.
// SQLite runs on a temporary file; PostgreSQL on VARN_BENCH_PG (a connection string), in a
// schema of its own that is dropped afterwards. VARN_PWHASH_LEVEL sets the hashing cost.

#include "BenchDatabases.h"

#include <core/client/varn_client.h>
#include <core/db/DbConnection.h>
#include <core/users/CoreSecrets.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the operation for about a second (at least 3 times) and prints its rate.
void Measure(const char* engine, const char* name, const std::function<bool()>& operation) {
  int runs = 0, failures = 0;
  auto start = Clock::now();
  while (runs < 3 || Clock::now() - start < std::chrono::seconds(1)) {
    failures += operation() ? 0 : 1;
    ++runs;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-11s %-22s %12.1f ops/s  (%d runs%s)\n", engine, name, runs / seconds, runs,
              failures ? ", FAILURES" : "");
}

void RunAll(const char* engine, const DbSettings& settings, const std::string& data_folder) {
  varn_client client;
  if (!PrepareBenchClient(client, engine, settings, data_folder)) return;
  qmv_user user(client);
  user.create_user("bench", "bench@example.org", "", "bench-password", "operator", 1);
  user.save_param("ui_language", "spanish");
  qmk_sessman sessions(client);
  auto now = std::chrono::system_clock::now();
  sessions.create_session("bench-session", user.id(), now, now, "machine", "127.0.0.1", "/Dashboard");

  Measure(engine, "sign-in check", [&] {
    qmv_user signing(client);
    std::string text;
    return signing.qmv_CheckLogin("bench", "bench-password", text) != 0;
  });
  Measure(engine, "parameter read", [&] { return user.get_param_value("ui_language", "") == "spanish"; });
  Measure(engine, "activity insert", [&] {
    return qmv_user::log_user_activity(client, user.id(), "UserOpenBatch", "bench", 1, "", "batch", 0) != 0;
  });
  Measure(engine, "session-table update", [&] {
    std::string message;
    return sessions.update_session("bench-session", user.id(), now, std::chrono::system_clock::now(),
                                   "/IndexView|batch=Job\\Batch", message) != 0;
  });
}

}  // namespace

int main() {
  const char* level = std::getenv("VARN_PWHASH_LEVEL");
  std::printf("Core database operations (password hashing level: %s)\n", level ? level : "interactive");
  RunOnSqlite(RunAll);
  RunOnPostgres(RunAll);
  return 0;
}
