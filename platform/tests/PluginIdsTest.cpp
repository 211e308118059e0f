/*
 * Checks that plugin ids compare equal whatever their notation, and that the canonical form is
 * upper case, with braces from BracedId and without them from NormalizeId.
 */
#include <gtest/gtest.h>
#include <platform/PluginIds.h>
#include <platform/PluginTypes.h>

namespace {

TEST(PluginIds, SameIdIgnoresBracesCaseAndBlanks) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Braces are ignored only as a pair: an id with just the opening one differs from the bare id. A
  // pair around nothing equals the empty text.
  const Case cases[] = {
      {"{5a43b5a6-968f-409f-84b3-22fd8d2809b7}", "5A43B5A6-968F-409F-84B3-22FD8D2809B7", true},
      {" {5A43B5A6-968F-409F-84B3-22FD8D2809B7} ", "5a43b5a6-968f-409f-84b3-22fd8d2809b7", true},
      {"5A43B5A6-968F-409F-84B3-22FD8D2809B7", "5A43B5A6-968F-409F-84B3-22FD8D2809B8", false},
      {"{5A43B5A6-968F-409F-84B3-22FD8D2809B7", "5A43B5A6-968F-409F-84B3-22FD8D2809B7", false},
      {"", "{}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(platform::SameId(c.a, c.b), c.same);
  }
}

TEST(PluginIds, BracedIdIsTheCanonicalFormInBraces) {
  EXPECT_EQ(platform::BracedId("{2b7df7cd-8594-459c-abb5-86ec09332cd0}"),
            "{2B7DF7CD-8594-459C-ABB5-86EC09332CD0}");
  EXPECT_EQ(platform::NormalizeId("{2b7df7cd-8594-459c-abb5-86ec09332cd0}"),
            "2B7DF7CD-8594-459C-ABB5-86EC09332CD0");
  EXPECT_EQ(platform::HresultText(platform::REGDB_E_CLASSNOTREG), "0x80040154");
}

}  // namespace
