// When the input server takes a file: after two sightings in different passes, at least the
// stable time apart by the server's own clock, that found it unchanged; whatever its time
// stamp says (a network share's clock may lag behind or run ahead).

#include "input/InputFileWatch.h"

#include <gtest/gtest.h>
#include <tests/support/TempFolder.h>

#include <filesystem>
#include <fstream>

namespace {

using std::chrono::seconds;

TEST(InputFileWatch, AFileIsTakenAfterTwoUnchangedSightingsTheStableTimeApart) {
  TempFolder folder;
  const std::string path = folder.Write("in/scan.tif", "first part");
  InputFileWatch watch(seconds(3), 180);
  const auto start = std::chrono::system_clock::now();
  struct Step {
    const char* what;
    bool next_pass;
    int at_seconds;
    const char* append;  // written to the file before the look
    bool stable;
    int retries;
  } steps[] = {
      // A time stamp an hour old says nothing: the first sighting never takes the file.
      {"first sighting", true, 0, nullptr, false, 1},
      {"the next pass, too soon", true, 2, nullptr, false, 3},
      {"still being written", true, 3, " more", false, 4},
      {"the same pass again, the stable time later", false, 7, nullptr, false, 8},
      {"the next pass, unchanged the stable time later", true, 7, nullptr, true, 0},
  };
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.append) std::ofstream(path, std::ios::app) << step.append;
    if (step.next_pass) watch.NextPass();
    const InputFileWatch::Look look = watch.LookAt(path, start + seconds(step.at_seconds));
    EXPECT_EQ(look.stable, step.stable);
    EXPECT_EQ(look.retries, step.retries);
    EXPECT_FALSE(look.mail_due);
  }
}

TEST(InputFileWatch, ATimeStampAheadOfTheClockDoesNotHoldAFileBackAndTheMailGoesOnce) {
  TempFolder folder;
  const std::string ahead = folder.Write("in/ahead.pdf", "from a share whose clock runs ahead");
  std::filesystem::last_write_time(ahead, std::filesystem::file_time_type::clock::now() + std::chrono::hours(2));
  InputFileWatch watch(seconds(0), 3);
  const auto start = std::chrono::system_clock::now();
  watch.NextPass();
  EXPECT_FALSE(watch.LookAt(ahead, start).stable);
  watch.NextPass();
  EXPECT_TRUE(watch.LookAt(ahead, start).stable);

  const std::string growing = folder.Write("in/growing.tif", "x");
  int mails = 0;
  for (int second = 0; second < 6; ++second) {
    watch.NextPass();
    std::ofstream(growing, std::ios::app) << "x";
    mails += watch.LookAt(growing, start + seconds(second)).mail_due;
  }
  EXPECT_EQ(mails, 1);
  EXPECT_FALSE(watch.LookAt((folder / "in/gone.tif").string(), start).stable);
}

}  // namespace
