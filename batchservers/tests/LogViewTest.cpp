/*
 * Checks the log page's reader, which returns the end of a file as separate lines, oldest first,
 * and an empty list for a missing file.
 */
#include "LogView.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Joins the lines with CR LF; final_break decides whether the last one gets a break too.
std::string Lines(int first, int last, bool final_break) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + (i < last || final_break ? "\r\n" : "");
  return text;
}

TEST(LogView, ShowsTheLastThousandLinesInFileOrder) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string content;
    size_t count;
    std::string first;
    std::string last;
  };
  // Of 1500 lines the first one shown is 1500 - 1000 + 1 = 501. A final line break must not add an
  // empty last line.
  const Case cases[] = {
      {"1500 lines", Lines(1, 1500, true), 1000, "line 501", "line 1500"},
      {"no final line break", Lines(1, 1500, false), 1000, "line 501", "line 1500"},
      {"fewer lines than shown", Lines(1, 3, true), 3, "line 1", "line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = LogView::LastLines(folder.Write("log.log", c.content));
    ASSERT_EQ(lines.size(), c.count);
    EXPECT_EQ(lines.front(), c.first);
    EXPECT_EQ(lines.back(), c.last);
  }
  EXPECT_TRUE(LogView::LastLines(folder.Path() + "/missing.log").empty());
}

}  // namespace
