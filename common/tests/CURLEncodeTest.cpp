/*
 * Checks percent-encoding byte by byte: first the listed unsafe characters and some whole strings,
 * then all 256 byte values against the rule itself. Escapes use two upper-case hex digits.
 */
#include <common/CURLEncode.h>
#include <gtest/gtest.h>

namespace {

TEST(CURLEncode, UnsafeCharactersAreEscaped) {
  CURLEncode encoder;
  const std::string unsafe = "\"<>%\\^[]`+$,@:;/!#?=&";
  for (char c : unsafe) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_TRUE(encoder.IsUnsafe(c));
    EXPECT_EQ(encoder.URLEncode(std::string(1, c)), encoder.EscapeChar(c));
  }
  struct Case {
    // A std::string and not a C string, so that an input can contain a zero byte.
    std::string in;
    const char* out;
  } cases[] = {
      {"\"<>%\\^[]`+$,@:;/!#?=&", "%22%3C%3E%25%5C%5E%5B%5D%60%2B%24%2C%40%3A%3B%2F%21%23%3F%3D%26"},
      {"ab+/Zz09==\r\n", "ab%2B%2FZz09%3D%3D%0D%0A"},
      {"-._'()*", "-._'()*"},
      {" ~{|}", "%20%7E%7B%7C%7D"},
      {std::string("\0\x01\x7f", 3), "%00%01%7F"},
      {"é", "%C3%A9"},  // one escape per UTF-8 byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(encoder.URLEncode(c.in), c.out);
  }
}

TEST(CURLEncode, SafeRangeIs33To122OutsideTheSet) {
  CURLEncode encoder;
  const std::string unsafe = "\"<>%\\^[]`+$,@:;/!#?=&";
  int kept = 0;
  for (int value = 0; value < 256; ++value) {
    // Values from 128 up may be negative as char, and must still count as above 122.
    char c = static_cast<char>(value);
    bool expected = value < 33 || value > 122 || unsafe.find(c) != std::string::npos;
    EXPECT_EQ(encoder.IsUnsafe(c), expected) << value;
    kept += !expected;
  }
  // 33 to 122 are 90 values, and the 21 listed characters all lie among them, which leaves 69.
  EXPECT_EQ(kept, 90 - 21);
  EXPECT_EQ(encoder.ToHex(0xAB), "AB");
  EXPECT_EQ(encoder.ToHex(0x05), "05");
  EXPECT_EQ(encoder.EscapeChar('\xff'), "%FF");
}

}  // namespace
