/*
 * Checks the numbered list of status texts through its append and newest-first reading: how many
 * entries it keeps, how it numbers and dates them, and what it echoes to a stream.
 */
#include "ActivityList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ActivityList, KeepsTheLast5000NumberedFromOneNewestFirst) {
  ActivityList list;
  // One append more than the list keeps, so "text 1" drops out. The others keep their numbers: the
  // oldest one left is still 00000002.
  for (int i = 1; i <= 5001; ++i) list.Append("text " + std::to_string(i), nullptr);
  const std::vector<ActivityList::Entry> entries = list.NewestFirst();
  ASSERT_EQ(entries.size(), 5000u);
  EXPECT_EQ(entries.front().number, "00005001");
  EXPECT_EQ(entries.front().text, "text 5001");
  EXPECT_EQ(entries.back().number, "00000002");
  EXPECT_EQ(entries.back().text, "text 2");
}

TEST(ActivityList, AnEntryKeepsItsLineBreaksAndIsEchoedWithCrLf) {
  ActivityList list;
  std::ostringstream console;
  const std::string text = "\nPreparing batch:\n\t\"b1\"\n\ton Job\n\t\"j1\"\n\tfor processing\n";
  std::tm noon{};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 4;
  noon.tm_hour = 12;
  noon.tm_min = 5;
  noon.tm_sec = 9;
  noon.tm_isdst = -1;
  list.Append(text, &console, std::mktime(&noon));
  const std::vector<ActivityList::Entry> entries = list.NewestFirst();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].number, "00000001");
  EXPECT_EQ(entries[0].date, "2026-03-04 12:05:09");
  EXPECT_EQ(entries[0].text, text);
  EXPECT_EQ(console.str(), text + "\r\n");
}

}  // namespace
