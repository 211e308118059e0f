/*
 * Checks that new identifiers are well formed and do not repeat, and that comparing, normalizing
 * and bracing all work from one canonical form, upper case without braces.
 */
#include <common/GuidString.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

TEST(GuidString, HasTheCanonicalShapeAndIsNew) {
  // The fixed 4 is the version digit of a random GUID, and the 8, 9, A or B that opens the fourth
  // group carries its variant bits.
  const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string guid = NewGuidString();
    ASSERT_TRUE(std::regex_match(guid, shape)) << guid;
    EXPECT_TRUE(seen.insert(guid).second) << guid;
  }
}

TEST(GuidString, SameIdIgnoresBracesCaseAndBlanks) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Braces are dropped just as a pair: with the closing one missing, the two texts count as
  // different.
  const Case cases[] = {
      {"{5a43b5a6-968f-409f-84b3-22fd8d2809b7}", "5A43B5A6-968F-409F-84B3-22FD8D2809B7", true},
      {" {5A43B5A6-968F-409F-84B3-22FD8D2809B7} ", "5a43b5a6-968f-409f-84b3-22fd8d2809b7", true},
      {"5A43B5A6-968F-409F-84B3-22FD8D2809B7", "5A43B5A6-968F-409F-84B3-22FD8D2809B8", false},
      {"{5A43B5A6-968F-409F-84B3-22FD8D2809B7", "5A43B5A6-968F-409F-84B3-22FD8D2809B7", false},
      {"", "{}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameId(c.a, c.b), c.same);
  }
}

TEST(GuidString, BracedIdIsTheCanonicalFormInBraces) {
  EXPECT_EQ(BracedId("{2b7df7cd-8594-459c-abb5-86ec09332cd0}"), "{2B7DF7CD-8594-459C-ABB5-86EC09332CD0}");
  EXPECT_EQ(NormalizeId("{2b7df7cd-8594-459c-abb5-86ec09332cd0}"), "2B7DF7CD-8594-459C-ABB5-86EC09332CD0");
}
