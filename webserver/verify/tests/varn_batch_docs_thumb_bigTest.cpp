/*
 * Checks the two static calculations behind the thumbnail windows, the range box texts and the
 * window size, without a batch or a widget.
 */
#include "varn_batch_docs_thumb_big.h"

#include <gtest/gtest.h>

TEST(varn_batch_docs_thumb_big, RangeEntriesCoverEveryPageOnce) {
  struct Case {
    const char* name;
    int pages, window;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"no visible pages", 0, 100, {}},
      {"250 pages in windows of 100", 250, 100, {"1/100 de 250", "101/200 de 250", "201/250 de 250"}},
      {"an exact multiple", 200, 100, {"1/100 de 200", "101/200 de 200"}},
      {"fewer pages than a window", 7, 100, {"1/7 de 7"}},
      {"a window of one page", 2, 1, {"1/1 de 2", "2/2 de 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(varn_batch_docs_thumb_big::RangeEntries(c.pages, c.window), c.expected);
  }
}

TEST(varn_batch_docs_thumb_big, WindowSizeIsAMultipleOfTheColumns) {
  struct Case {
    int window, columns, expected;
  };
  // 100 pages in 3 columns leave 1 over, so 2 are added to fill the row; 1000 in 7 leave 6, so 1
  // is added. A size of 0 counts as 1 first, which 3 columns then raise to 3.
  const Case cases[] = {{100, 3, 102}, {100, 4, 100}, {100, 1, 100}, {100, -1, 100}, {1000, 7, 1001}, {0, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + " pages in " + std::to_string(c.columns) + " columns");
    EXPECT_EQ(varn_batch_docs_thumb_big::FitWindowToColumns(c.window, c.columns), c.expected);
  }
}
