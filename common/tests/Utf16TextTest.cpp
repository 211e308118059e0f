/*
 * Checks the conversions between UTF-8 and UTF-16 bytes with round trips, damaged input and byte
 * order marks.
 */
#include <common/Utf16Text.h>
#include <gtest/gtest.h>

namespace {

TEST(Utf16TextTest, LittleEndianBytesComeBackAsTheSameText) {
  for (const std::string text : {"", "plain", "año ñandú", "\xF0\x9F\x98\x80 pair"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf16LeBytesToUtf8(Utf8ToUtf16LeBytes(text)), text);
  }
}

TEST(Utf16TextTest, AnOddByteIsDroppedAndALoneSurrogateReplaced) {
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("A\0B", 3)), "A");
  // The bytes 00 D8 form the unit 0xD800, a high surrogate without its partner. It becomes U+FFFD
  // and the A after it must survive. The literal is split because \xD8A would read as one escape.
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("\x00\xD8"
                                           "A\0",
                                           4)),
            "\xEF\xBF\xBD"
            "A");
}

TEST(Utf16TextTest, AFilesByteOrderMarkDecidesItsEncoding) {
  const std::string text = "Informe año\r\nlínea 2";
  std::string big_endian = Utf8ToUtf16LeBytes(text);
  // Swapping the bytes of each pair turns the little-endian form into the big-endian one.
  for (size_t i = 0; i + 1 < big_endian.size(); i += 2) std::swap(big_endian[i], big_endian[i + 1]);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
      {"UTF-16 little-endian", "\xFF\xFE" + Utf8ToUtf16LeBytes(text)},
      {"UTF-16 big-endian", "\xFE\xFF" + big_endian},
      {"no mark: UTF-8", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnicodeFileTextToUtf8(c.bytes), text);
  }
  EXPECT_EQ(UnicodeFileTextToUtf8(""), "");
}

}  // namespace
