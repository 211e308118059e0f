/*
 * Checks that a progress item is parsed whole or not at all, keeping each part's text beside its
 * two numbers.
 */
#include <webserver/dashboard/qmk_progress_item.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgressItem, AnItemGivesItsTwoCountsOnlyInItsTwoPartForm) {
  const auto counts = qmk_progress_item::ParseItem("3-10;25-100");
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->operations.text, "3-10");
  EXPECT_EQ(counts->operations.done, 3);
  EXPECT_EQ(counts->operations.total, 10);
  EXPECT_EQ(counts->elements.text, "25-100");
  EXPECT_EQ(counts->elements.done, 25);
  EXPECT_EQ(counts->elements.total, 100);
  // Among these are a missing or third part, a part without exactly two numbers, letters and a
  // blank after the semicolon.
  for (const char* item : {"", "3-10", "3-10;25-100;1-1", "3-10;25", "3;25-100", "a-10;25-100", "3-10;25-x",
                           "3-10-1;25-100", "-10;25-100", "3-10; 25-100", "Batch exported"}) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(qmk_progress_item::ParseItem(item));
  }
}

}  // namespace
