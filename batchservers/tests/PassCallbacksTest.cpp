/*
 * Checks the callbacks handed to a batch run: progress reports end up in the process-wide activity
 * list, and the cancel callback follows the context's stop event.
 */
#include "ActivityList.h"
#include "BatchServerContext.h"
#include "PassClient.h"

#include <gtest/gtest.h>

namespace {

// What a run's callbacks show, and when they cancel it.
TEST(PassCallbacks, ProgressShowsStepAndItemFromOneAndTheStopCancels) {
  BatchServerContext context(ProfileOf(BatchServerKind::Processing));
  C_My_vnclient client;
  const auto progress = PassProgressCallback(client);
  struct Case {
    int steps, step, items, item;
    const char* text;
    const char* shown;
  } cases[] = {
      {2, 0, 4, 3, "OCR page", "Steep 1/2 (Item 4/4): OCR page"},
      {3, 2, 0, -1, "export", "Steep 3/3 (Item 0/0): export"},
      {-1, 5, 9, 9, "\tBatch text\n", "\tBatch text\n"},
  };
  // Step and item come in counted from zero: step 0 of 2 shows as 1/2, item 3 of 4 as 4/4. A step
  // count of -1 passes the text on unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(progress(c.steps, c.step, c.items, c.item, c.text), 1);
    EXPECT_EQ(ActivityList::Instance().NewestFirst().front().text, c.shown);
  }
  const auto cancelled = PassCancelCallback(context);
  EXPECT_FALSE(cancelled());
  context.stop_event.Set();
  EXPECT_TRUE(cancelled());
}

}  // namespace
