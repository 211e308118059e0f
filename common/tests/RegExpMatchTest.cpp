/*
 * Pins the behaviour of regular expressions through three entry points: a plain yes or no, a
 * checked test that also tells why there was no match, and a matcher compiled once for many texts.
 * An expression may match anywhere in the text unless it is anchored, and an invalid one never
 * matches.
 */
#include <common/RegExpMatch.h>
#include <gtest/gtest.h>

namespace {

TEST(RegExpMatch, VbScriptDefaults) {
  // "été" has five bytes in UTF-8 but three characters, so "^.{3}$" shows that characters are
  // counted. Bytes that are not UTF-8 must not keep the "x" after them from being found.
  struct Case {
    const char* expression;
    const char* text;
    bool match;
  } cases[] = {
      {"inv", "/in/invoice.pdf", true},
      {"INV", "/in/invoice.pdf", false},  // case-sensitive
      {"\\.pdf$", "/in/invoice.pdf", true},
      {"\\.pdf$", "/in/invoice.pdf\n", false},  // "$" only at the very end
      {"^/in/", "/in/invoice.pdf", true},
      {"a.c", "a\nc", false},
      {"\\u00e9t\\u00e9", "été", true},  // JavaScript escapes
      {"\\x41", "A", true},
      {"^.{3}$", "été", true},  // characters, not bytes
      {"\\d{4}-\\d\\d", "2023-05", true},
      {"", "anything", true},
      {"(", "(", false},  // invalid expressions never match
      {"[a-", "a", false},
      {"x", "\xff\xfe x", true},  // text that is not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " on " + c.text);
    EXPECT_EQ(RegExpMatch(c.expression, c.text), c.match);
  }
}

}  // namespace

namespace {

TEST(RegExpMatch, CheckedTestsTellFailuresFromMismatches) {
  using Result = RegExpTest::Result;
  // The error is compared whole, offset included. The match is the first one in the text, so
  // "12,50" is returned and not the later "3,10".
  struct Case {
    const char* expression;
    std::string text;
    Result result;
    const char* error_start;
    const char* match = "";
  } cases[] = {
      {"^TOTAL", "TOTAL 12,50", Result::Match, "", "TOTAL"},
      {"\\d+,\\d{2}", "TOTAL 12,50 EUR y 3,10", Result::Match, "", "12,50"},
      {"^TOTAL", "Subtotal", Result::NoMatch, ""},
      {"(", "(", Result::Invalid, "missing closing parenthesis at offset 1"},
      {"[a-", "a", Result::Invalid, "missing terminating ] for character class at offset 3"},
      // Nested quantifiers backtrack exponentially on a near miss: the limit ends the run.
      {"^(a+)+$", std::string(40, 'a') + "b", Result::TooComplex, "match limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    RegExpTest test = RegExpMatchChecked(c.expression, c.text);
    EXPECT_EQ(test.result, c.result);
    EXPECT_EQ(test.error, c.error_start);
    EXPECT_EQ(test.match, c.match);
  }
}

}  // namespace

TEST(RegExpMatch, ACompiledExpressionTestsManyTextsAndAnInvalidOneMatchesNothing) {
  RegExpMatcher batches("^F-0[12]");
  ASSERT_TRUE(batches.valid());
  EXPECT_TRUE(batches.error().empty());
  // There is no "$", so "F-010" matches on its first four characters.
  EXPECT_TRUE(batches.Matches("F-010"));
  EXPECT_TRUE(batches.Matches("F-02"));
  EXPECT_FALSE(batches.Matches("f-01"));  // case-sensitive
  EXPECT_FALSE(batches.Matches("XF-01"));
  RegExpMatcher broken("F-(");
  EXPECT_FALSE(broken.valid());
  EXPECT_FALSE(broken.error().empty());
  // The text equals the broken expression, yet there is no fallback to a literal comparison.
  EXPECT_FALSE(broken.Matches("F-("));
}
