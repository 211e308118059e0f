/*
 * Checks the conversion of UTF-8 to a single-byte code page, where each character that does not
 * fit becomes "?" and is counted. An unknown code page throws instead.
 */
#include <common/CodePageText.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CodePageTextTest, TextIsWrittenInTheCodePageAndWhatItCannotHoldBecomesACountedQuestionMark) {
  struct Case {
    const char* utf8;
    const char* bytes;
    // Counts characters and not bytes: the four-byte emoji gives one "?" and a count of 1.
    std::size_t replaced;
  };
  const Case cases[] = {
      {"", "", 0},
      {"plain;\"text\"\n", "plain;\"text\"\n", 0},
      {"Año é €", "A\xF1o \xE9 \x80", 0},
      {"中文 ok", "?? ok", 2},
      {"smile \xF0\x9F\x98\x80!", "smile ?!", 1},
      // Bytes that are no UTF-8: a stray continuation byte, a cut sequence at the end.
      {"a\x80z", "a?z", 1},
      {"end \xC3", "end ?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const CodePageText text = ToCodePage(c.utf8);
    EXPECT_EQ(text.bytes, c.bytes);
    EXPECT_EQ(text.replaced, c.replaced);
  }
}

TEST(CodePageTextTest, ALongTextIsConvertedWhole) {
  std::string utf8;
  // 10000 bytes of input become 5000 of output, enough to show that long text is not cut short or
  // damaged between portions.
  for (int i = 0; i < 5000; ++i) utf8 += "é";
  const CodePageText text = ToCodePage(utf8, "ISO-8859-15");
  EXPECT_EQ(text.bytes, std::string(5000, '\xE9'));
  EXPECT_EQ(text.replaced, 0u);
}

TEST(CodePageTextTest, AnUnknownCodePageIsRefused) {
  EXPECT_THROW(ToCodePage("x", "NO-SUCH-PAGE"), std::invalid_argument);
}

}  // namespace
