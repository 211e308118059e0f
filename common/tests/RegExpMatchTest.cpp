#include <common/RegExpMatch.h>
#include <gtest/gtest.h>

namespace {

TEST(RegExpMatch, VbScriptDefaults) {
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
