/*
 * Checks the loop that spaces a server's passes, by recording passes as "P" and its dots in one
 * string.
 */
#include "PassLoop.h"

#include <gtest/gtest.h>

namespace {

// Zero-length turns: what counts is the order of passes and dots, not the time.
std::string Trace(int initial_counter, int passes) {
  platform::ManualResetEvent stop;
  std::string trace;
  int run = 0;
  PassLoop loop(initial_counter, std::chrono::milliseconds(0), stop);
  loop.Run(
      [&] {
        trace += "P";
        // Stopping inside the last wanted pass makes the trace end in "P", with no dots after it.
        if (++run == passes) stop.Set();
      },
      [&](const std::string& text) { trace += text; });
  return trace;
}

TEST(PassLoop, FirstPassAtOnceThenEvery501TurnsWithTenDotsBetween) {
  // Different start counters must give the same trace, the first pass coming without any dots
  // before it.
  for (int initial : {500001, 5001, 600}) {
    SCOPED_TRACE(initial);
    EXPECT_EQ(Trace(initial, 3), "P..........P..........P");
  }
}

TEST(PassLoop, AStopDuringAPassEndsTheLoopAfterIt) {
  platform::ManualResetEvent stop;
  int passes = 0;
  PassLoop loop(501, std::chrono::milliseconds(0), stop);
  loop.Run(
      [&] {
        ++passes;
        stop.Set();
      },
      [](const std::string&) {});
  EXPECT_EQ(passes, 1);
}

}  // namespace
