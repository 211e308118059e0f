#include <webserver/session/qmk_signin_throttle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using clock_type = qmk_signin_throttle::clock;

const clock_type::time_point kStart{seconds(1000)};

void FailTimes(qmk_signin_throttle& throttle, const std::string& user, const std::string& address, int times,
               clock_type::time_point at = kStart) {
  for (int i = 0; i < times; ++i) throttle.Failed(user, address, at);
}

// The first failures cost nothing; then each one doubles the wait, up to its cap.
TEST(qmk_signin_throttle, EachFailureBeyondTheFirstFewDoublesTheWaitUpToTheCap) {
  struct Case {
    int failures;
    milliseconds delay;
  };
  const Case cases[] = {{0, milliseconds(0)},    {2, milliseconds(0)},    {3, milliseconds(500)},
                        {4, milliseconds(1000)}, {5, milliseconds(2000)}, {6, milliseconds(4000)},
                        {7, milliseconds(4000)}, {40, milliseconds(4000)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    qmk_signin_throttle throttle;
    FailTimes(throttle, "ana", "10.0.0.1", c.failures);
    EXPECT_EQ(throttle.Delay("ana", "10.0.0.1", kStart), c.delay);
  }
}

// Guessing one name from many addresses, or many names from one address, is slowed alike;
// another user from another address is not.
TEST(qmk_signin_throttle, AUserNameAndAnAddressAreCountedApart) {
  qmk_signin_throttle throttle;
  for (int i = 0; i < 4; ++i) throttle.Failed("ana", "10.0.0." + std::to_string(i), kStart);
  for (int i = 0; i < 4; ++i) throttle.Failed("user" + std::to_string(i), "10.9.9.9", kStart);
  struct Case {
    const char* user;
    const char* address;
    milliseconds delay;
  };
  const Case cases[] = {{"ana", "10.5.5.5", milliseconds(1000)},
                        {"luis", "10.9.9.9", milliseconds(1000)},
                        {"luis", "10.5.5.5", milliseconds(0)},
                        {"user0", "10.5.5.5", milliseconds(0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "@" + c.address);
    EXPECT_EQ(throttle.Delay(c.user, c.address, kStart), c.delay);
  }
}

TEST(qmk_signin_throttle, FailuresOlderThanAMinuteAndAGoodSignInCountNoMore) {
  qmk_signin_throttle throttle;
  FailTimes(throttle, "ana", "10.0.0.1", 5);
  EXPECT_EQ(throttle.Delay("ana", "10.0.0.1", kStart + seconds(59)), milliseconds(2000));
  EXPECT_EQ(throttle.Delay("ana", "10.0.0.1", kStart + seconds(60)), milliseconds(0));

  FailTimes(throttle, "ana", "10.0.0.1", 2, kStart + seconds(100));
  FailTimes(throttle, "ana", "10.0.0.1", 2, kStart + seconds(130));
  // Only those of the last minute count: two at 100 s are gone at 161 s, two at 130 s stay.
  EXPECT_EQ(throttle.Delay("ana", "10.0.0.1", kStart + seconds(159)), milliseconds(1000));
  EXPECT_EQ(throttle.Delay("ana", "10.0.0.1", kStart + seconds(161)), milliseconds(0));

  FailTimes(throttle, "luis", "10.0.0.2", 6, kStart + seconds(200));
  throttle.Succeeded("luis", "10.0.0.2");
  EXPECT_EQ(throttle.Delay("luis", "10.0.0.2", kStart + seconds(200)), milliseconds(0));
}

// The sessions' threads share the table.
TEST(qmk_signin_throttle, SessionsOnManyThreadsCountEveryFailure) {
  qmk_signin_throttle throttle;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&throttle, t] {
      for (int i = 0; i < 100; ++i) {
        throttle.Failed("ana", "10.0.1." + std::to_string(t), kStart);
        throttle.Delay("ana", "10.0.1." + std::to_string(t), kStart);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(throttle.Delay("ana", "10.7.7.7", kStart), qmk_signin_throttle::kMaximumDelay);
  EXPECT_EQ(throttle.Delay("pedro", "10.0.1.3", kStart), qmk_signin_throttle::kMaximumDelay);
  EXPECT_EQ(throttle.Delay("pedro", "10.0.2.3", kStart), milliseconds(0));
}

// Twenty guesses of one name sent at once from twenty pages, each admitted on its own thread,
// then served as the pages' timers would: each check takes 50 ms and fails. Only the free
// ones are checked before any has failed; every later check comes at least the first delay
// after the failure before it, so within the first second only one more is checked.
TEST(qmk_signin_throttle, GuessesSentAtOnceAreCheckedOneFailureAtATime) {
  qmk_signin_throttle throttle;
  std::vector<qmk_signin_throttle::Ticket> tickets(20);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < tickets.size(); ++t)
    threads.emplace_back([&, t] { tickets[t] = throttle.Admit("ana", "10.0.0." + std::to_string(t)); });
  for (auto& thread : threads) thread.join();

  struct Waiting {
    qmk_signin_throttle::Ticket ticket;
    std::string address;
    clock_type::time_point due;
  };
  std::vector<Waiting> waiting;
  for (std::size_t t = 0; t < tickets.size(); ++t)
    waiting.push_back({tickets[t], "10.0.0." + std::to_string(t), kStart});
  std::vector<clock_type::time_point> checks;
  while (!waiting.empty()) {
    auto next = std::min_element(waiting.begin(), waiting.end(),
                                 [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
    const milliseconds wait = throttle.Wait(next->ticket, next->due);
    if (wait.count() > 0) {
      next->due += wait;
      continue;
    }
    checks.push_back(next->due);
    throttle.Failed("ana", next->address, next->due + milliseconds(50));
    throttle.Release(next->ticket);
    waiting.erase(next);
  }
  ASSERT_EQ(checks.size(), tickets.size());
  std::sort(checks.begin(), checks.end());
  EXPECT_EQ(std::count(checks.begin(), checks.end(), kStart), qmk_signin_throttle::kFreeFailures);
  EXPECT_EQ(std::count_if(checks.begin(), checks.end(), [](auto at) { return at < kStart + seconds(1); }),
            qmk_signin_throttle::kFreeFailures + 1);
  for (std::size_t i = qmk_signin_throttle::kFreeFailures; i < checks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(checks[i] - (checks[i - 1] + milliseconds(50)), qmk_signin_throttle::kFirstDelay);
  }
}

// One person trying again and again waits as the failures say, from the moment they try; a
// good sign-in lets the next attempt through at once.
TEST(qmk_signin_throttle, OneAttemptAtATimeWaitsItsDelayFromNow) {
  qmk_signin_throttle throttle;
  FailTimes(throttle, "ana", "10.0.0.1", 4);
  const auto later = kStart + seconds(10);
  const qmk_signin_throttle::Ticket ticket = throttle.Admit("ana", "10.0.0.1");
  EXPECT_EQ(throttle.Wait(ticket, later), milliseconds(1000));
  EXPECT_EQ(throttle.Wait(ticket, later + milliseconds(1000)), milliseconds(0));
  throttle.Succeeded("ana", "10.0.0.1");
  throttle.Release(ticket);
  const qmk_signin_throttle::Ticket next = throttle.Admit("ana", "10.0.0.1");
  EXPECT_EQ(throttle.Wait(next, later), milliseconds(0));
}

}  // namespace
