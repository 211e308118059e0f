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
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("\x00\xD8"
                                           "A\0",
                                           4)),
            "\xEF\xBF\xBD"
            "A");
}

}  // namespace
