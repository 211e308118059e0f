// Sessions on a pool of worker threads: pages waiting in exec() hold no thread, handlers
// that block do not stop other pages, and idle pages cost no thread.

#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMemoryResource.h>
#include <webui/WPushButton.h>
#include <webui/web/EventDispatcher.h>
#include <webui/web/Session.h>
#include <webui/web/Strand.h>
#include <webui/web/StrandPool.h>

#include <common/SuspendHolds.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace webui {
namespace {

// A safety net only: every wait below is for an outcome that must come.
constexpr std::chrono::seconds kSafetyNet{60};

std::size_t cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// The thread running the caller now, asked afresh: within one function the compiler may
// keep the first answer, which is wrong once a fiber has moved to another thread.
[[gnu::noipa]] std::thread::id threadNow() { return std::this_thread::get_id(); }

// Sessions with bare applications on one pool, ended (and waited for) when it goes.
class PoolSessions {
 public:
  PoolSessions(StrandPool& pool, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      auto session = std::make_shared<Session>("key", pool);
      auto dead = std::make_shared<std::promise<void>>();
      gone_.push_back(dead->get_future());
      session->onDead([dead](Session&) { dead->set_value(); });
      session->post([session] { session->construct([] { return std::make_unique<WApplication>(WEnvironment()); }); });
      sessions_.push_back(std::move(session));
    }
  }
  ~PoolSessions() {
    for (auto& session : sessions_) session->expire();
    for (auto& dead : gone_) dead.wait();
  }
  Session& operator[](std::size_t i) { return *sessions_[i]; }
  std::size_t size() const { return sessions_.size(); }

 private:
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<std::future<void>> gone_;
};

// Runs fn as the session's work and waits for it; false when it never ran.
bool runOn(Session& session, std::function<void()> fn) {
  std::promise<void> done;
  bool posted = session.post([&] {
    session.application()->runWork(fn);
    done.set_value();
  });
  return posted && done.get_future().wait_for(kSafetyNet) == std::future_status::ready;
}

// Holds blocked handlers until released, at the latest when the test leaves, so that a
// failed assertion never leaves a session blocked.
class Gate {
 public:
  ~Gate() { release(); }
  void release() {
    if (!open_.exchange(true)) held_.unlock();
  }
  bool isOpen() const { return open_; }
  std::mutex& lock() { return mutex_; }

 private:
  std::mutex mutex_;
  std::unique_lock<std::mutex> held_{mutex_};
  std::atomic<bool> open_{false};
};

// What an exec() saw when it returned.
struct ExecOutcome {
  DialogCode code = DialogCode::Rejected;
  bool ownApplication = false;  // instance() and the strand followed the fiber
};

TEST(StrandPoolTest, ManySessionsBlockedInExecOnTwoThreadsAllAnswer) {
  constexpr std::size_t kSessions = 64;
  StrandPool pool(2);
  PoolSessions sessions(pool, kSessions);
  std::vector<std::promise<std::string>> okIds(kSessions);
  std::vector<std::promise<ExecOutcome>> outcomes(kSessions);
  for (std::size_t i = 0; i < kSessions; ++i) {
    Session* session = &sessions[i];
    ASSERT_TRUE(session->post([session, &okIds, &outcomes, i] {
      WApplication* app = session->application();
      app->runWork([&, app] {
        WDialog dialog("question");
        auto* ok = dialog.footer()->addNew<WPushButton>("ok");
        ok->clicked().connect([&dialog] { dialog.accept(); });
        okIds[i].set_value(ok->id());
        ExecOutcome outcome;
        outcome.code = dialog.exec();
        outcome.ownApplication = WApplication::instance() == app && Strand::current() == session->strand();
        outcomes[i].set_value(outcome);
      });
    }));
  }
  // Every session now waits in exec(): more waiting loops than threads.
  std::vector<std::string> ids;
  for (auto& id : okIds) {
    auto future = id.get_future();
    ASSERT_EQ(future.wait_for(kSafetyNet), std::future_status::ready);
    ids.push_back(future.get());
  }
  EXPECT_LE(pool.threadCount(), 2u);
  // Answered in reverse order, so that fibers resume on other workers than they left.
  for (std::size_t i = kSessions; i-- > 0;) {
    Session* session = &sessions[i];
    std::string id = ids[i];
    ASSERT_TRUE(session->post([session, id] {
      EventDispatcher::process(*session->application(), {{"_w", id}, {"_s", "click"}}, 0);
    }));
  }
  for (std::size_t i = 0; i < kSessions; ++i) {
    SCOPED_TRACE("session " + std::to_string(i));
    auto future = outcomes[i].get_future();
    ASSERT_EQ(future.wait_for(kSafetyNet), std::future_status::ready);
    ExecOutcome outcome = future.get();
    EXPECT_EQ(outcome.code, DialogCode::Accepted);
    EXPECT_TRUE(outcome.ownApplication);
  }
}

TEST(StrandPoolTest, ASessionsApplicationStaysCurrentInItsLaterWorkItems) {
  // One worker: once the other session's item has run, the first session's fiber has
  // ended, so its next item runs in a fiber of its own.
  StrandPool pool(1);
  PoolSessions sessions(pool, 2);
  ASSERT_TRUE(runOn(sessions[0], [] {}));
  ASSERT_TRUE(runOn(sessions[1], [] {}));
  // Outside runWork, as rendering and delivery run: the application is still current, so a
  // resource made there is the session's.
  std::promise<std::pair<bool, std::string>> seen;
  Session* session = &sessions[0];
  ASSERT_TRUE(session->post([session, &seen] {
    WMemoryResource resource("image/jpeg");
    seen.set_value({WApplication::instance() == session->application(), resource.url()});
  }));
  auto future = seen.get_future();
  ASSERT_EQ(future.wait_for(kSafetyNet), std::future_status::ready);
  auto [current, url] = future.get();
  EXPECT_TRUE(current);
  EXPECT_TRUE(url.starts_with("/_res/" + session->pageId() + "/")) << url;
}

TEST(StrandPoolTest, HandlersThatBlockDoNotStopOtherSessions) {
  // More blocked handlers than cores, half sleeping, half waiting on a lock.
  const std::size_t blocked = 2 * cores();
  StrandPool pool;
  PoolSessions sessions(pool, blocked + 1);
  Gate gate;
  std::atomic<std::size_t> entered{0};
  std::promise<void> allIn;
  std::vector<std::future<void>> handlers;
  for (std::size_t i = 0; i < blocked; ++i) {
    auto done = std::make_shared<std::promise<void>>();
    handlers.push_back(done->get_future());
    bool sleeps = i % 2 == 0;
    ASSERT_TRUE(sessions[i].post([&, sleeps, done] {
      if (++entered == blocked) allIn.set_value();
      if (sleeps) {
        while (!gate.isOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else {
        std::lock_guard wait(gate.lock());
      }
      done->set_value();
    }));
  }
  // Every blocked handler holds a thread of its own at once, and still one is free.
  ASSERT_EQ(allIn.get_future().wait_for(kSafetyNet), std::future_status::ready);
  bool answered = runOn(sessions[blocked], [] { WApplication::instance()->root()->addNew<WPushButton>("still"); });
  EXPECT_TRUE(answered);
  EXPECT_GT(pool.threadCount(), blocked);
  EXPECT_LE(pool.threadCount(), StrandPool::kDefaultMaxThreads);
  gate.release();
  for (auto& handler : handlers) EXPECT_EQ(handler.wait_for(kSafetyNet), std::future_status::ready);
}

TEST(StrandPoolTest, HandlersBlockedBeyondTheMaximumWaitForAThreadInsteadOfFailing) {
  StrandPool pool(1);
  PoolSessions sessions(pool, 2);
  Gate gate;
  std::promise<void> blockerEntered;
  ASSERT_TRUE(sessions[0].post([&] {
    blockerEntered.set_value();
    std::lock_guard wait(gate.lock());
  }));
  blockerEntered.get_future().wait();
  std::promise<void> ran;
  auto ranFuture = ran.get_future();
  ASSERT_TRUE(sessions[1].post([&] { ran.set_value(); }));
  EXPECT_EQ(pool.threadCount(), 1u);
  gate.release();
  EXPECT_EQ(ranFuture.wait_for(kSafetyNet), std::future_status::ready);
}

TEST(StrandPoolTest, WorkPostedFromManyThreadsWhileWorkersParkAllRuns) {
  // Each poster waits for its last item before the next, so the workers keep parking and
  // waking while the items come: a lost wake-up leaves an item behind, since idle workers
  // never look again on their own within the test.
  constexpr int kPosters = 6, kRounds = 3000;
  StrandPool pool(2, std::chrono::hours(1));
  std::vector<std::unique_ptr<Strand>> strands;
  for (int p = 0; p < kPosters; ++p) strands.push_back(std::make_unique<Strand>(pool));
  std::atomic<int> stuck{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p)
    posters.emplace_back([&, p] {
      for (int round = 0; round < kRounds && stuck == 0; ++round) {
        std::promise<void> ran;
        strands[p]->post([&] { ran.set_value(); });
        if (ran.get_future().wait_for(kSafetyNet) != std::future_status::ready) ++stuck;
      }
    });
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(stuck, 0);
}

// A fiber that waits in a nested loop while it holds a pooled connection is reported at the
// switch, and finds its count again when it resumes, on whichever worker that is.
TEST(StrandPoolTest, AFiberSwitchedOutHoldingAConnectionIsReportedAndKeepsItsCount) {
  StrandPool pool(2);
  Strand strand(pool);
  const long before = SuspendHolds::Reported();
  std::atomic<bool> go{false};
  std::promise<int> heldAfter;
  strand.post([&] {
    SuspendHolds::Add();
    strand.runUntil([&] { return go.load(); });
    heldAfter.set_value(SuspendHolds::Count());
    SuspendHolds::Remove();
  });
  // With nothing queued the fiber must switch out; then the flag is set for it to go on.
  const auto deadline = std::chrono::steady_clock::now() + kSafetyNet;
  while (SuspendHolds::Reported() == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(SuspendHolds::Reported(), before);
  EXPECT_EQ(SuspendHolds::Count(), 0);  // the poster's thread holds nothing
  go = true;
  strand.post([] {});
  auto held = heldAfter.get_future();
  ASSERT_EQ(held.wait_for(kSafetyNet), std::future_status::ready);
  EXPECT_EQ(held.get(), 1);
}

TEST(StrandPoolTest, PagesWaitingInExecOrIdleHoldNoThread) {
  // Fewer threads than pages in exec(): were a waiting page to hold a thread, the later
  // dialogs would never show and the idle pages never answer.
  constexpr std::size_t kIdle = 2000, kInExec = 200, kMaxThreads = kInExec / 4;
  StrandPool pool(kMaxThreads);
  PoolSessions sessions(pool, kIdle + kInExec);
  std::vector<std::promise<void>> shown(kInExec);
  for (std::size_t i = 0; i < kInExec; ++i) {
    Session* session = &sessions[kIdle + i];
    ASSERT_TRUE(session->post([session, &shown, i] {
      session->application()->runWork([&] {
        WDialog dialog("waiting");
        shown[i].set_value();
        dialog.exec();
      });
    }));
  }
  for (auto& dialog : shown) ASSERT_EQ(dialog.get_future().wait_for(kSafetyNet), std::future_status::ready);
  for (std::size_t i = 0; i < kIdle; ++i) ASSERT_TRUE(runOn(sessions[i], [] {}));
  EXPECT_GE(pool.threadCount(), std::min(cores(), kMaxThreads));
  EXPECT_LE(pool.threadCount(), kMaxThreads);
}

// Work given to a free strand runs at once on the caller's thread; given to a busy one it
// waits for the running item and then runs on a worker, in the order given; given from a
// strand's own work it is always queued, so that one fiber never runs inside another.
TEST(StrandPoolTest, RunOrPostRunsHereOnlyWhenTheStrandIsFreeAndKeepsTheOrder) {
  StrandPool pool(4);
  const std::thread::id here = std::this_thread::get_id();
  {
    Strand strand(pool);
    std::thread::id ranOn;
    Strand* current = nullptr;
    ASSERT_TRUE(strand.runOrPost([&] {
      ranOn = std::this_thread::get_id();
      current = Strand::current();
    }));
    EXPECT_EQ(ranOn, here);
    EXPECT_EQ(current, &strand);
    EXPECT_EQ(Strand::current(), nullptr);
  }
  {
    Strand strand(pool);
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](const std::string& what) {
      std::lock_guard lock(mutex);
      order.push_back(what);
    };
    std::promise<void> started;
    std::promise<void> release;
    std::promise<std::thread::id> laterOn;
    ASSERT_TRUE(strand.post([&] {
      started.set_value();
      release.get_future().wait();
      record("running");
    }));
    started.get_future().wait();
    ASSERT_TRUE(strand.runOrPost([&] { record("first"); }));
    ASSERT_TRUE(strand.runOrPost([&] {
      record("second");
      laterOn.set_value(std::this_thread::get_id());
    }));
    {
      std::lock_guard lock(mutex);
      EXPECT_TRUE(order.empty());  // nothing ran beside the busy item
    }
    release.set_value();
    auto ran = laterOn.get_future();
    ASSERT_EQ(ran.wait_for(kSafetyNet), std::future_status::ready);
    EXPECT_NE(ran.get(), here);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"running", "first", "second"}));
  }
  {
    Strand outer(pool);
    Strand inner(pool);
    std::promise<void> returned;
    std::shared_future<void> hasReturned = returned.get_future().share();
    std::promise<bool> innerSawReturn;
    ASSERT_TRUE(outer.post([&] {
      inner.runOrPost([&] { innerSawReturn.set_value(hasReturned.wait_for(kSafetyNet) == std::future_status::ready); });
      returned.set_value();
    }));
    EXPECT_TRUE(innerSawReturn.get_future().get());
  }
  {
    // Work posted while the caller's item runs waits for it and then runs on a worker: the
    // caller gets its thread back as soon as its own item ends.
    Strand strand(pool);
    std::promise<std::thread::id> postedOn;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(strand.runOrPost([&] {
      std::thread([&] {
        strand.post([&] {
          postedOn.set_value(threadNow());
          released.wait_for(kSafetyNet);
        });
      }).join();
    }));
    release.set_value();
    auto ran = postedOn.get_future();
    ASSERT_EQ(ran.wait_for(kSafetyNet), std::future_status::ready);
    EXPECT_NE(ran.get(), here);
  }
  {
    // Work that asks for the queued work in between (a long handler showing its progress)
    // goes on on a worker, and the caller gets its thread back.
    Strand strand(pool);
    std::thread::id before;
    std::promise<std::thread::id> after;
    std::promise<void> returned;
    std::shared_future<void> hasReturned = returned.get_future().share();
    ASSERT_TRUE(strand.runOrPost([&] {
      before = threadNow();
      strand.runQueued([] { return false; });
      hasReturned.wait_for(kSafetyNet);
      after.set_value(threadNow());
    }));
    returned.set_value();
    EXPECT_EQ(before, here);
    auto afterOn = after.get_future();
    ASSERT_EQ(afterOn.wait_for(kSafetyNet), std::future_status::ready);
    EXPECT_NE(afterOn.get(), here);
  }
  Strand closed(pool);
  closed.close();
  bool ran = false;
  EXPECT_FALSE(closed.runOrPost([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace webui
