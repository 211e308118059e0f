/*
 * Checks that a row passes the filter when it meets both conditions, the owner and the batch name
 * pattern, and that ids match whatever their letter case and braces.
 */
#include <webserver/dashboard/qmk_pending_notes.h>

#include <gtest/gtest.h>

namespace {

TEST(PendingNotesFilter, OwnOnlyAndTheBatchNamePatternNarrowTheRows) {
  qmk_pending_notes::Row mine;
  mine.owner_id = "0A1B2C3D-0000-4000-8000-000000000001";
  mine.batch_name = "FACT-2026";
  // Copied from the first row, so the two differ in nothing but owner and batch name.
  qmk_pending_notes::Row other = mine;
  other.owner_id = "0A1B2C3D-0000-4000-8000-000000000002";
  other.batch_name = "ALB-1";
  struct Case {
    bool own_only;
    std::string regex;
    bool mine, other;
  };
  // In the last case both rows fail, each for its own reason: the first has the wrong batch name,
  // the second the wrong owner.
  const Case cases[] = {
      {false, "", true, true},          {true, "", true, false},      {false, "^FACT", true, false},
      {false, "NOMATCH", false, false}, {true, "^ALB", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.own_only) + " " + c.regex);
    // The user's id as another text of the same id.
    qmk_pending_notes::Filter filter{"{0a1b2c3d-0000-4000-8000-000000000001}", c.own_only, c.regex};
    EXPECT_EQ(filter.Accepts(mine), c.mine);
    EXPECT_EQ(filter.Accepts(other), c.other);
  }
}

}  // namespace
