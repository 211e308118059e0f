/*
 * Checks MD5 digests, written as lower-case hex. The published vectors prove the one-call
 * MD5OfBuffer, which then serves as the reference for CMD5Checksum fed in pieces.
 */
#include <common/CMD5Checksum.h>
#include <gtest/gtest.h>

namespace {

struct Vector {
  std::string input;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(CMD5Checksum, Rfc1321TestSuite) {
  for (const Vector& v : kRfc1321) {
    SCOPED_TRACE(v.input);
    EXPECT_EQ(MD5OfBuffer(v.input.data(), v.input.size()), v.digest);
  }
}

// Pieces that straddle the 64-byte block and the 56-byte padding boundary give the same digest.
TEST(CMD5Checksum, UpdatesInPiecesOfOddSizes) {
  std::string data;
  // The pattern repeats only after 256 bytes, so neighbouring 64-byte blocks differ and a skipped
  // or repeated block changes the digest.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7 + 3);
  // Padding needs one byte and an 8-byte length: 55 bytes still fit one block, while 56 need a
  // second. 119 and 120 are the same edge one block later.
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
    std::string expected = MD5OfBuffer(data.data(), length);
    for (size_t piece : {1u, 3u, 7u, 13u, 63u, 64u, 65u}) {
      SCOPED_TRACE("length " + std::to_string(length) + " piece " + std::to_string(piece));
      CMD5Checksum checksum;
      // The last piece may be shorter: 55 bytes in pieces of 13 end with 3.
      for (size_t at = 0; at < length; at += piece) checksum.Update(data.data() + at, std::min(piece, length - at));
      EXPECT_EQ(checksum.Final(), expected);
    }
  }
  CMD5Checksum split;
  const std::string& last = kRfc1321[6].input;
  // The input has 80 bytes, so the second piece of 47 crosses the block boundary at 64.
  split.Update(last.data(), 33);
  split.Update(last.data() + 33, last.size() - 33);
  EXPECT_EQ(split.Final(), kRfc1321[6].digest);
}

}  // namespace
