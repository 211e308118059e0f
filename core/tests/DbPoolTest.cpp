/*
 * Exercises a bounded pool of database connections on the engines the suite is instantiated for:
 * lending, waiting, timing out, taking back and replacing. A DbLease from Borrow() is the loan,
 * and the connection goes back when the last copy of it is released or destroyed, so the inner
 * scopes in the tests mark the moment of return. After that moment open() and idle() show what the
 * pool kept. Cases that need a server process to end or a session time zone skip themselves on
 * SQLite. The last tests go through varn_client, whose leases come from a pool shared by the
 * clients of one database.
 */
#include "CoreTestDatabase.h"

#include <common/SuspendHolds.h>
#include <core/db/DbConnection.h>
#include <core/db/DbError.h>
#include <core/db/DbPool.h>
#include <core/db/DbTime.h>
#include <core/db/DbTransaction.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>

#include <cstdlib>
#include <future>
#include <set>
#include <thread>

namespace {

class DbPoolTest : public EngineTest {
 protected:
  // busy_timeout_ms bounds the wait for a free connection: the timeout test passes 50 to fail
  // quickly, the others keep 30 seconds so that ordinary waiting does not become an error.
  std::shared_ptr<DbPool> OpenPool(std::size_t size, int busy_timeout_ms = 30000) {
    DbSettings settings = database_->settings();
    settings.busy_timeout_ms = busy_timeout_ms;
    return DbPool::Open(settings, size);
  }

  static long long Count(const DbLease& lease, const std::string& sql) {
    long long n = 0;
    // The soci statement runs when its temporary is destroyed at the semicolon, so n is filled
    // before the return.
    lease.sql() << sql, soci::into(n);
    return n;
  }
};

TEST_P(DbPoolTest, LendsEachConnectionToOneBorrowerAndTakesItBack) {
  auto pool = OpenPool(3);
  EXPECT_EQ(pool->open(), 1u);  // the others open when borrowers need them at once
  // A set drops duplicates, so a size of 3 proves that no connection was lent twice. The addresses
  // outlive the scope to recognise the connection lent afterwards.
  std::set<DbConnection*> lent;
  {
    DbLease a = pool->Borrow(), b = pool->Borrow(), c = pool->Borrow();
    lent = {&*a, &*b, &*c};
    EXPECT_EQ(lent.size(), 3u);
    EXPECT_EQ(pool->idle(), 0u);
    EXPECT_EQ(SuspendHolds::Count(), 3);
    DbLease copy = a;  // a copy shares the loan
    a.Release();
    // The copy still holds the loan that a gave up, so nothing is idle until the scope ends.
    EXPECT_EQ(pool->idle(), 0u);
  }
  EXPECT_EQ(pool->idle(), 3u);
  EXPECT_EQ(SuspendHolds::Count(), 0);
  DbLease again = pool->Borrow();
  EXPECT_EQ(lent.count(&*again), 1u);
}

TEST_P(DbPoolTest, ABorrowerWaitsForTheConnectionGivenBack) {
  auto pool = OpenPool(1);
  DbLease held = pool->Borrow();
  DbConnection* only = &*held;
  // The promise shows that the thread has started, not that it is already blocked in Borrow().
  // Either order ends the same way, because the pool has one connection to give.
  std::promise<void> started;
  auto borrowed = std::async(std::launch::async, [&] {
    started.set_value();
    DbLease lease = pool->Borrow();
    // The lease ends with the lambda, so the pointer is good for comparing addresses and not for
    // using the connection.
    return &*lease;
  });
  started.get_future().wait();
  held.Release();
  EXPECT_EQ(borrowed.get(), only);
  EXPECT_EQ(pool->open(), 1u);
}

TEST_P(DbPoolTest, ABorrowerThatWaitsTooLongGetsAnError) {
  auto pool = OpenPool(1, 50);
  DbLease held = pool->Borrow();
  std::string error;
  // The borrower runs on a second thread while this one keeps the only connection. join() orders
  // the write to error before the check, and a borrow that does not throw leaves error empty,
  // which fails it.
  std::thread([&] {
    try {
      pool->Borrow();
    } catch (const DbError& e) {
      error = e.what();
    }
  }).join();
  EXPECT_NE(error.find("No database connection came free"), std::string::npos) << error;
}

// Many borrowers on few connections, every one writing: none fails with "locked" or waits forever.
TEST_P(DbPoolTest, ManyThreadsWriteThroughAFewConnections) {
  auto prepared = NewClient();
  auto pool = OpenPool(3);
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  // One slot per thread needs no lock. The exception has to be caught inside the thread, as one
  // that escapes a std::thread ends the program.
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      try {
        for (int i = 0; i < kRounds; ++i) {
          DbLease lease = pool->Borrow();
          // Declared after the lease, the transaction is destroyed before it, so it still has its
          // connection when an exception skips Commit().
          DbTransaction transaction(lease);
          qmk_db(lease).qmv_sys_set_param("pool." + std::to_string(t), std::to_string(i));
          transaction.Commit();
        }
      } catch (const std::exception& e) {
        errors[t] = e.what();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(errors, std::vector<std::string>(kThreads));
  // Each thread rewrites its own property, pool.0 to pool.7, so 8 x 25 = 200 transactions leave 8
  // rows.
  EXPECT_EQ(Count(pool->Borrow(), "SELECT COUNT(*) FROM qmv_params WHERE property LIKE 'pool.%'"), kThreads);
}

// What one borrower left behind (an open transaction) is not seen by the next.
TEST_P(DbPoolTest, ATransactionLeftOpenIsRolledBackWhenTheConnectionComesBack) {
  auto prepared = NewClient();
  auto pool = OpenPool(1);
  {
    DbLease lease = pool->Borrow();
    // A BEGIN sent as plain SQL has no DbTransaction to end it, so the cleanup is left to the
    // return of the lease.
    lease.Execute("BEGIN");
    lease.Execute("INSERT INTO qmv_params (property, value) VALUES ('left.open', '1')");
  }
  DbLease next = pool->Borrow();
  EXPECT_EQ(Count(next, "SELECT COUNT(*) FROM qmv_params WHERE property = 'left.open'"), 0);
  // Starting a transaction checks that the connection came back outside one: SQLite rejects a
  // BEGIN inside an open transaction.
  DbTransaction transaction(next);
  transaction.Commit();
}

// The server ends a pooled connection: the pool drops it when it comes back and lends a new one.
TEST_P(DbPoolTest, ABrokenConnectionIsReplaced) {
  if (GetParam() != DbEngine::PostgreSQL) GTEST_SKIP() << "SQLite's connections are files; none breaks";
  auto pool = OpenPool(1);
  int pid = 0;
  {
    DbLease lease = pool->Borrow();
    lease.sql() << "SELECT pg_backend_pid()", soci::into(pid);
    // The admin connection is made outside the pool, whose single connection is the one being
    // ended.
    DbConnection admin(DbSettingsFromText(TestDatabase::PostgresConnection().value()));
    admin.sql() << "SELECT pg_terminate_backend(" + std::to_string(pid) + ")";
    EXPECT_THROW(lease.Execute("SELECT 1"), DbError);
  }
  EXPECT_EQ(pool->open(), 0u);
  DbLease fresh = pool->Borrow();
  int fresh_pid = 0;
  fresh.sql() << "SELECT pg_backend_pid()", soci::into(fresh_pid);
  EXPECT_NE(fresh_pid, pid);
  EXPECT_EQ(pool->open(), 1u);
}

// The server ends idle pooled connections (as a restart does): the next borrowers get working
// ones, the dead ones never reach a caller.
TEST_P(DbPoolTest, AnIdleConnectionEndedByTheServerIsReplacedBeforeItIsLent) {
  if (GetParam() != DbEngine::PostgreSQL) GTEST_SKIP() << "SQLite's connections are files; none breaks";
  auto pool = OpenPool(2);
  std::vector<int> pids(2);
  {
    // Both leases are held at once to make the pool open a second connection; borrowing one after
    // the other would reuse the first.
    DbLease a = pool->Borrow(), b = pool->Borrow();
    a.sql() << "SELECT pg_backend_pid()", soci::into(pids[0]);
    b.sql() << "SELECT pg_backend_pid()", soci::into(pids[1]);
  }
  ASSERT_EQ(pool->idle(), 2u);
  DbConnection admin(DbSettingsFromText(TestDatabase::PostgresConnection().value()));
  for (int pid : pids) {
    int ended = 0;  // waits until the backend has left (up to 10 s)
    // The cast turns the boolean result into 1 or 0, to be read into an int.
    admin.sql() << "SELECT CAST(pg_terminate_backend(" + std::to_string(pid) + ", 10000) AS INTEGER)",
        soci::into(ended);
    ASSERT_EQ(ended, 1) << pid;
  }
  for (int round = 0; round < 2; ++round) {
    DbLease lease = pool->Borrow();
    int pid = 0;
    // The inner parentheses keep the comma of the soci expression from splitting the macro's
    // arguments.
    EXPECT_NO_THROW((lease.sql() << "SELECT pg_backend_pid()", soci::into(pid)));
    EXPECT_TRUE(pid != pids[0] && pid != pids[1]) << pid;
  }
  // Both dead connections are gone and the second round reused the one opened in the first, so the
  // count went from 2 to 1.
  EXPECT_EQ(pool->open(), 1u);
}

// A session keeps the program's time zone whatever the server's is: LOCALTIMESTAMP and the
// local times the programs bind agree.
TEST_P(DbPoolTest, APostgresSessionUsesTheProgramsTimeZone) {
  if (GetParam() != DbEngine::PostgreSQL) GTEST_SKIP() << "SQLite's local time is the program's own";
  const char* before = std::getenv("TZ");
  // The text is copied because setenv can invalidate the pointer from getenv. After that, before
  // only tells an unset TZ from an empty one.
  const std::string saved = before ? before : "";
  struct Case {
    const char* tz;
    const char* zone;
  } cases[] = {
      {"Asia/Kolkata", "Asia/Kolkata"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Pacific/Auckland", "Pacific/Auckland"},
  };
  // The server's own zone, far from every program zone above.
  DbSettings settings = DbSettingsFromText(TestDatabase::PostgresConnection().value());
  // Appending with & needs a connection URI that already has a query part. %20 and %3D are the
  // encoded space and equals sign.
  settings.postgres_connection += "&options=-c%20TimeZone%3DPacific/Kiritimati";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    // Each case opens its connection after tzset(), since the session takes its zone from the
    // program's TZ.
    DbConnection connection(settings);
    std::string zone;
    connection.sql() << "SHOW TimeZone", soci::into(zone);
    EXPECT_EQ(zone, c.zone);
    double apart = 0;
    const std::string now = FormatDbTime(NowLocalTm());
    connection.sql() << "SELECT CAST(ABS(EXTRACT(EPOCH FROM (LOCALTIMESTAMP(0) - CAST(:now AS TIMESTAMP)))) AS "
                        "DOUBLE PRECISION)",
        soci::use(now, "now"), soci::into(apart);
    // The 600 seconds leave room for clocks that differ between machines. A session left at the
    // server's UTC+14 would be at least 3600 seconds from Auckland, the nearest of the three
    // zones.
    EXPECT_LT(apart, 600) << "the session's local time is hours away from the program's";
  }
  // The environment belongs to the whole process, so without this later tests would run in the
  // last case's zone.
  if (before)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// A TZ that is neither null nor empty decides alone: "/home/someone/myzone" gives an empty name
// although localtime points to Etc/UTC. Otherwise the localtime link target comes next, then the
// timezone file's text without its newline, then UTC. A POSIX rule such as
// "CET-1CEST,M3.5.0,M10.5.0/3" passes unchanged.
TEST(LocalTimeZoneName, FromTzThenLocaltimeThenTimezoneFile) {
  struct Case {
    const char* tz;
    const char* localtime;
    const char* timezone_file;
    const char* zone;
  } cases[] = {
      {"Europe/Madrid", "/usr/share/zoneinfo/Etc/UTC", "", "Europe/Madrid"},
      {":Europe/Madrid", "", "", "Europe/Madrid"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "", "", "CET-1CEST,M3.5.0,M10.5.0/3"},
      {"/usr/share/zoneinfo/Asia/Tokyo", "", "", "Asia/Tokyo"},
      {"/home/someone/myzone", "/usr/share/zoneinfo/Etc/UTC", "", ""},
      {nullptr, "/usr/share/zoneinfo/America/Lima", "Etc/UTC", "America/Lima"},
      {"", "../usr/share/zoneinfo/Europe/Lisbon", "", "Europe/Lisbon"},
      {nullptr, "", "Europe/Paris\n", "Europe/Paris"},
      {nullptr, "", "", "UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz ? c.tz : "(no TZ)");
    EXPECT_EQ(TimeZoneNameOf(c.tz, c.localtime, c.timezone_file), c.zone);
  }
}

TEST_P(DbPoolTest, ClientsOfOneDatabaseShareOnePoolWhileOneHoldsIt) {
  auto first = NewClient(false);
  auto second = NewClient(false);
  DbLease a = first->db();
  DbLease b = second->db();
  EXPECT_NE(&*a, &*b);
  auto pool = DbPool::Shared(database_->settings());
  // Both leases are still alive, so open minus idle counts these two loans however many
  // connections are idle.
  EXPECT_EQ(pool->open() - pool->idle(), 2u);
}

// Nested calls of one client on one thread use one connection, so a transaction's statements
// and the recordsets read inside it see its writes; another thread gets a connection of its own.
TEST_P(DbPoolTest, AClientSharesItsLeaseOnOneThreadOnly) {
  // The transaction is not committed, so the row written next can be read back only through the
  // same connection.
  DbTransaction transaction(client_->db());
  qmk_db(*client_).qmv_sys_set_param("shared.lease", "1");
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT value FROM qmv_params WHERE property = 'shared.lease'"));
  EXPECT_FALSE(rs.is_eof());
  DbConnection* here = &*client_->db();
  DbConnection* there = nullptr;
  std::thread([&] { there = &*client_->db(); }).join();
  EXPECT_NE(here, there);
}

TEST_P(DbPoolTest, AConnectionThatCannotOpenIsAnErrorAndNotConnected) {
  DbSettings settings = database_->settings();
  if (GetParam() == DbEngine::SQLite)
    settings.sqlite_path = "/proc/no-such-folder/varn.db";
  else
    settings.postgres_connection = "postgresql://nobody@127.0.0.1:1/none?connect_timeout=2";
  EXPECT_THROW(DbPool::Open(settings, 2), DbError);
  varn_client client;
  // The client reports the failed connection as false where DbPool::Open throws; db() then throws
  // as well, so a caller who ignores the result still gets no lease.
  EXPECT_FALSE(client.ConnectQMVDatabase(settings));
  EXPECT_FALSE(client.IsQMVConnected());
  EXPECT_THROW(client.db(), DbError);
}

}  // namespace

// TEST_P bodies run only through an instantiation, which supplies the DbEngine that GetParam()
// returns.
CORE_INSTANTIATE_ENGINES(DbPoolTest);
