/*
 * Checks the arithmetic behind holding a batch back: reading the delay setting, counting the
 * minutes gone by, and showing the time left.
 */
#include "processing/ProcessingDelay.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessingDelay, MinutesOutsideTheRangeCountAsFifteen) {
  // 1 and 1440 are the bounds still accepted. Text without a leading number falls back to 15, but
  // "30 min" is read as 30.
  const std::pair<const char*, int> cases[] = {
      {"0", 15}, {"-3", 15}, {"2000", 15}, {"abc", 15}, {"", 15}, {"1", 1}, {"1440", 1440}, {"30 min", 30},
  };
  for (const auto& [setting, minutes] : cases) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(ProcessingDelay::DelayMinutes(setting), minutes);
  }
}

TEST(ProcessingDelay, ElapsedMinutesRoundToHalfSecondsThenCut) {
  using namespace std::chrono;
  const system_clock::time_point stamp = system_clock::now();
  // 14:59 stays at 14 since whole minutes are cut, not rounded.
  const std::pair<milliseconds, int> cases[] = {
      {minutes(14) + seconds(59), 14},
      {minutes(15) - milliseconds(200), 15},  // 14:59.8 rounds to 15:00.0
      {minutes(15), 15},
      {seconds(30), 0},
  };
  for (const auto& [span, minutes] : cases) {
    SCOPED_TRACE(span.count());
    EXPECT_EQ(ProcessingDelay::ElapsedMinutes(stamp, stamp + span), minutes);
  }
}

TEST(FormatTimeLeft, HoursWithinTheDayAndTwoDigitMinutesAndSeconds) {
  using namespace std::chrono;
  // Full days are dropped, so 25 hours and a second show as 01:00:01; a negative span gives an
  // empty text.
  const std::pair<seconds, const char*> cases[] = {
      {seconds(0), "00:00:00 left"},
      {minutes(1), "00:01:00 left"},
      {hours(2) + minutes(3) + seconds(4), "02:03:04 left"},
      {hours(25) + seconds(1), "01:00:01 left"},
      {seconds(-1), ""},
  };
  for (const auto& [span, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FormatTimeLeft(span), text);
  }
}

}  // namespace
