// The hot-folder tasks' time frames and their single-instance lock.

#include "input/HotfolderLock.h"
#include "input/TimeFrameList.h"

#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

#include <fstream>

namespace {

// A fixed day, 1 January 2026 (tm_year counts from 1900, tm_mon from 0), so the cases differ in
// hour and minute alone.
std::tm At(int hour, int minute) {
  std::tm when{};
  when.tm_year = 126;
  when.tm_mday = 1;
  when.tm_hour = hour;
  when.tm_min = minute;
  return when;
}

// Both bounds belong to a range: 08:00 and 12:00 are inside, 18:01 is not. An end earlier than the
// start wraps over midnight, so 22:00-06:00 holds 23:30 and 05:59 but not 12:00. An empty text
// parses, yet contains no time.
TEST(TimeFrameList, RangesHoldTheirBoundsAndMayRunOverMidnight) {
  struct Case {
    const char* text;
    int hour, minute;
    int contains;
  } cases[] = {
      {"08:00-12:00;14:00-18:00", 12, 30, 0},
      {"08:00-12:00;14:00-18:00", 12, 0, 1},
      {"08:00-12:00;14:00-18:00", 8, 0, 1},
      {"08:00-12:00;14:00-18:00", 18, 1, 0},
      {"08:00-12:00;14:00-18:00", 15, 45, 1},
      {"22:00-06:00", 23, 30, 1},
      {"22:00-06:00", 5, 59, 1},
      {"22:00-06:00", 6, 1, 0},
      {"22:00-06:00", 12, 0, 0},
      {"", 12, 0, 0},
      {":-24:", 23, 59, 1},
      {"08:00-12:00;", 9, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    TimeFrameList frames;
    ASSERT_EQ(frames.Parse(c.text), 1);
    EXPECT_EQ(frames.Contains(At(c.hour, c.minute)), c.contains);
  }
}

// One bad range rejects the whole text: "08:00-12:00;14-18" keeps nothing, so even 09:00 is
// outside.
TEST(TimeFrameList, TextsThatDoNotParseKeepNoRange) {
  for (const char* text :
       {"08-12", "25:00-26:00", "08:60-09:00", "8:00 - 9:00", "08:00", "a8:00-09:00", "08:00-12:00;14-18"}) {
    SCOPED_TRACE(text);
    TimeFrameList frames;
    EXPECT_EQ(frames.Parse(text), 0);
    EXPECT_TRUE(frames.ranges().empty());
    EXPECT_EQ(frames.Contains(At(9, 0)), 0);
  }
  TimeFrameList frames;
  ASSERT_EQ(frames.Parse("08:00-12:00"), 1);
  std::tm invalid = At(9, 0);
  invalid.tm_hour = -1;
  EXPECT_EQ(frames.Contains(invalid), 0);
}

TEST(HotfolderLock, HeldOnceTakenOverWhenStaleAndGoneAfterwards) {
  TempFolder folder;
  const std::string path = folder.Path() + "/hotfolder.lock";
  // The stream is a temporary, closed at the end of this statement. The leftover file alone must
  // not count as a held lock.
  std::ofstream(path) << "left by a dead process";
  {
    std::optional<HotfolderLock> first = HotfolderLock::Take(path);
    ASSERT_TRUE(first);
    // Refused even within the same process while `first` lives; the end of the scope releases the
    // lock and removes the file.
    EXPECT_FALSE(HotfolderLock::Take(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(HotfolderLock::Take(path));
  EXPECT_FALSE(HotfolderLock::Take(folder.Path() + "/missing/hotfolder.lock"));
}

}  // namespace
