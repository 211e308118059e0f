/*
 * Checks the rules that turn a drawn zone, recognised words or a picked trigger into the values
 * kept for them. The functions take and return plain values, so the tests are mostly tables of
 * input and expected result and need no batch or browser.
 */
#include "qmk_area_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace qmk_area_rules;

// The first page gives 0, the last gives 1 and a page between them its negated number, so page 2
// of 3 gives -2. The first page is decided before the last: the only page of a document gives 0,
// not 1.
TEST(qmk_area_rules, PageRulesOfADrawnZone) {
  struct Case {
    int page, count, rule;
  } cases[] = {{1, 3, 0}, {3, 3, 1}, {2, 3, -2}, {1, 1, 0}, {2, 2, 1}, {4, 9, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.count));
    EXPECT_EQ(ZonePageRule(c.page, c.count), c.rule);
    // A stored negative rule is tied to a page, so it is worked out again from the new page: -7
    // never survives here.
    EXPECT_EQ(KeptPageRule(-7, c.page, c.count), c.rule);
  }
  // These two rules are kept as they are, although page 2 of 3 would otherwise give -2.
  EXPECT_EQ(KeptPageRule(99999, 2, 3), 99999);
  EXPECT_EQ(KeptPageRule(88888, 2, 3), 88888);
}

// Boxes read left, top, right, bottom. The union takes the smallest left and top, 100 and 195, and
// the largest right and bottom, 260 and 230, so its edges come from different words.
TEST(qmk_area_rules, WordsAreJoinedByOneSpaceWithTheUnionOfTheirBoxes) {
  const AreaWords two = JoinWords({"ACME", "S.L."}, {"100,200,180,230", "190,195,260,228"});
  EXPECT_EQ(two.text, "ACME S.L.");
  EXPECT_EQ(two.rect.left, 100);
  EXPECT_EQ(two.rect.top, 195);
  EXPECT_EQ(two.rect.right, 260);
  EXPECT_EQ(two.rect.bottom, 230);
  const AreaWords none = JoinWords({}, {});
  EXPECT_EQ(none.text, "");
  EXPECT_TRUE(none.rect.Empty());
  // A box that does not read stays out of the union.
  const AreaWords odd = JoinWords({"A", "B"}, {"bad", "5,6,7,8"});
  // The word still counts in the text even though its box is dropped. Had the bad box been read as
  // zeros, the left edge would be 0 and not 5.
  EXPECT_EQ(odd.text, "A B");
  EXPECT_EQ(odd.rect.left, 5);
  EXPECT_EQ(odd.rect.bottom, 8);
}

// The page before the colon is optional, and 0 stands for a rectangle without one. Missing numbers
// stay 0, so "7,8" gives a left and a top but no right.
TEST(qmk_area_rules, RectanglesReadWithOrWithoutTheirPage) {
  const PixelRect with_page = ParseRect("2:10,20,30,40");
  EXPECT_EQ(with_page.left, 10);
  EXPECT_EQ(with_page.bottom, 40);
  EXPECT_EQ(ParseRectPage("2:10,20,30,40"), 2);
  EXPECT_EQ(ParseRectPage("10,20,30,40"), 0);
  const PixelRect partial = ParseRect("7,8");
  EXPECT_EQ(partial.left, 7);
  EXPECT_EQ(partial.top, 8);
  EXPECT_EQ(partial.right, 0);
  EXPECT_TRUE(ParseRect("").Empty());
}

// Types 5 and 7 share a character set but differ in kind, so neither value follows from the other.
// Type 2 has the kind "0" with no character set, which is not the same as the empty kind that
// types 0 and 8 get.
TEST(qmk_area_rules, CaptureKindAndCharsetByFieldType) {
  struct Case {
    int type;
    const char* kind;
    const char* charset;
  } cases[] = {{5, "1", "123456789.,0+-"},
               {7, "2", "123456789.,0+-"},
               {6, "2", "1234567890"},
               {2, "0", ""},
               {0, "", ""},
               {8, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const CaptureSettings settings = CaptureByFieldType(c.type);
    EXPECT_EQ(settings.kind, c.kind);
    EXPECT_EQ(settings.charset, c.charset);
  }
}

TEST(qmk_area_rules, NewTriggersAreNumberedFromTheirList) {
  EXPECT_EQ(NewTriggerName("OCR Trigger %d", 0), "OCR Trigger 1");
  EXPECT_EQ(NewTriggerName("OCR Trigger %d", 4), "OCR Trigger 5");
  // A text without a placeholder gets the number added after a space, so names stay distinct
  // either way.
  EXPECT_EQ(NewTriggerName("Disparador", 1), "Disparador 2");
}

TEST(qmk_area_rules, TriggersAreLinkedOnce) {
  struct Case {
    std::string list;
    std::vector<std::string> added;
    std::string result;
  } cases[] = {
      {"", {"A"}, "A"},
      {"A|B", {"A"}, "A|B"},  // linked twice: unchanged
      {"A|B", {"B"}, "A|B"},
      {"B", {"A", "B"}, "B|A"},  // the links of A|B copied onto B
      {"AB", {"A"}, "AB|A"},     // names, not parts of names
      {"A|B", {"C", "C"}, "A|B|C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + " -> " + c.result);
    std::string list = c.list;
    // The names go one by one into the same list, so the second C already finds the first and is
    // not added.
    for (const std::string& name : c.added) AddLinkedTrigger(list, name);
    EXPECT_EQ(list, c.result);
  }
  std::string list = "A";
  // The return value tells whether the list changed.
  EXPECT_TRUE(AddLinkedTrigger(list, "B"));
  EXPECT_FALSE(AddLinkedTrigger(list, "A"));
}

TEST(qmk_area_rules, GridLinkActionsByPickingMode) {
  // Modes 8 to 12 each have an action; 7 and 13 sit just outside the range and must give an empty
  // text.
  const std::pair<int, const char*> cases[] = {{8, "xgrid_start_upper_trigger"},
                                               {9, "xgrid_start_left_trigger"},
                                               {10, "xgrid_stop_trigger"},
                                               {11, "xgrid_upperlimit_trigger"},
                                               {12, "xgrid_lowerlimit_trigger"},
                                               {7, ""},
                                               {13, ""},
                                               {4, ""}};
  for (const auto& [mode, action] : cases) EXPECT_EQ(GridLinkAction(mode), action) << mode;
}

}  // namespace
