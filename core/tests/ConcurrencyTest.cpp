/*
 * Checks that several writers on one database neither fail nor lose rows, first as threads and
 * then, for SQLite, as forked processes. Every writer opens its own client and counts its failed
 * calls. A final count of the activity rows confirms that the writes really arrived.
 */
#include "CoreTestDatabase.h"

#include <core/db/DbTransaction.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>

#include <thread>

namespace {

class ConcurrencyTest : public EngineTest {};

// Four programs on one database write at once, as the web server and the three batch
// servers do: no write may fail with "database is locked".
TEST_P(ConcurrencyTest, FourWritersAtOnceAllSucceed) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 100;
  // One slot per thread, so the counts need no lock; they are read only after the joins.
  std::vector<int> failures(kWriters, 0);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // The writer number is copied because the loop goes on changing it; the rest may be captured
    // by reference, as the threads are joined before it goes out of scope.
    writers.emplace_back([&, w] {
      auto client = NewClient(false);
      qmk_sessman sessions(*client);
      std::string sid = "writer" + std::to_string(w);
      auto now = std::chrono::system_clock::now();
      // Adds 1 when the call returns false.
      failures[w] += !sessions.create_session(sid, "", now, now, "m", "ip", "/");
      for (int i = 0; i < kRounds; ++i) {
        std::string message;
        failures[w] +=
            !qmv_user::log_user_activity(*client, "", "BatchImport", "round " + std::to_string(i), 1, "", "", 0);
        failures[w] += !qmk_db(*client).qmv_sys_set_param("writer." + std::to_string(w), std::to_string(i));
        failures[w] += !sessions.update_session(sid, "", now, std::chrono::system_clock::now(), "/", message);
        // A read followed by a write in one transaction: the pattern that deadlocks without
        // an immediate write lock.
        try {
          DbTransaction transaction(client->db());
          qmk_recordset rs(*client);
          failures[w] += !rs.do_select("SELECT COUNT(*) AS n FROM qmv_user_activity");
          // The same recordset runs the update next, so the read is closed first.
          rs.close();
          rs.add_param("v", std::to_string(i));
          // All writers update this one row, and anything but exactly one changed row counts as a
          // failure.
          failures[w] += rs.do_execute("UPDATE qmv_params SET value = :v WHERE property = 'qmv_cloud_directory'") != 1;
          transaction.Commit();
        } catch (const std::exception& e) {
          // Caught here because an exception that leaves a thread function ends the whole program.
          ADD_FAILURE() << e.what();
          ++failures[w];
        }
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_user_activity"));
  // 4 writers with 100 rounds make 400 rows, so the other calls must not log activity of their
  // own.
  EXPECT_EQ(rs.get_val_string("n"), std::to_string(kWriters * kRounds));
}

CORE_INSTANTIATE_ENGINES(ConcurrencyTest);

}  // namespace

#ifndef CORE_TEST_POSTGRES

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Separate programs on one SQLite file: each child process opens its own connection.
TEST(SqliteProcesses, FourProgramsWriteOneFileAtOnce) {
  TestDatabase database(DbEngine::SQLite);
  {
    // Prepares the database and closes its connection before the forks, because an SQLite
    // connection must not be carried into a child process.
    varn_client first;
    first.setup_options().data_folder = database.folder();
    first.setup_options().admin_password = "processes-secret";
    std::string error, detail;
    ASSERT_TRUE(first.ConnectQMVDatabase(database.settings()) && first.CheckQMVDatabaseVersion(error, detail));
  }
  constexpr int kPrograms = 4, kRounds = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      varn_client client;
      int failures = client.ConnectQMVDatabase(database.settings()) ? 0 : 1;
      for (int i = 0; i < kRounds && !failures; ++i) {
        failures += !qmv_user::log_user_activity(client, "", "BatchImport", "process", 1, "", "", 0);
        failures += !qmk_db(client).qmv_sys_set_param("process." + std::to_string(p), std::to_string(i));
      }
      // A return would run the destructor of the child's copy of database and delete the folder
      // the others still write to. _exit also skips the exit handlers inherited from the test
      // program.
      _exit(failures ? 1 : 0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here too, not just one that reports an error.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program failed to write";
  }
  varn_client check;
  ASSERT_TRUE(check.ConnectQMVDatabase(database.settings()));
  qmk_recordset rs(check);
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_user_activity"));
  EXPECT_EQ(rs.get_val_string("n"), std::to_string(kPrograms * kRounds));
}

}  // namespace

#endif
