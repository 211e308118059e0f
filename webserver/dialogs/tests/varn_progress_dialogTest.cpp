/*
 * Pins which of a hundred text updates pass the throttle: 17 do, the last being the 100th itself.
 */
#include "varn_progress_dialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(varn_progress_dialog, HundredTextUpdatesShowTheThrottledOnes) {
  std::vector<int> shown;
  for (int n = 1; n <= 100; ++n)
    if (varn_progress_dialog::IsShownUpdate(n)) shown.push_back(n);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 50, 75, 100}));
}

}  // namespace
