/*
 * Checks the text cipher behind the session handshake: Base64Decode runs through a table of
 * inputs, and DecryptString has to undo what EncryptString makes. The tests share no state, and
 * each hands its key text over explicitly.
 */
#include <common/StringCipher.h>
#include <gtest/gtest.h>
#include <scanclient/HandshakeCipher.h>

namespace {

// Capacity counts decoded bytes, not characters: "TWFuTWFu" holds six bytes, so a capacity of 5
// gives nullopt rather than a cut text. "TQ" carries 12 bits, which make one byte, and the other
// four are dropped.
TEST(HandshakeCipherTest, Base64DecodeSkipsForeignCharactersAndStopsAtZero) {
  const struct {
    const char* label;
    std::string text;
    size_t capacity;
    std::optional<std::string> decoded;
  } cases[] = {
      {"whole groups", "TWFu", 10, "Man"},
      {"padding skipped", "TWE=", 10, "Ma"},
      {"partial group without padding", "TQ", 10, "M"},
      {"line ends and blanks skipped", "TW\r\nF u", 10, "Man"},
      {"stops at a zero", std::string("TWFu\0TWFu", 9), 10, "Man"},
      {"exactly the capacity", "TWFu", 3, "Man"},
      {"over the capacity", "TWFuTWFu", 5, std::nullopt},
      {"nothing decodable", "=-*", 10, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    EXPECT_EQ(Base64Decode(each.text, each.capacity), each.decoded);
  }
}

// A return of 1 does not prove the key was right, since a wrong key also returns 1. Callers must
// compare the decrypted text.
TEST(HandshakeCipherTest, DecryptsWhatEncryptStringMade) {
  const std::string key = "VarnexScanKey#16";
  for (const std::string& plain :
       {std::string("0F8B4E2A-1C3D-4E5F-8A9B-0C1D2E3F4A5B@varnex-client!"), std::string("ñ"), std::string(900, 'x')}) {
    SCOPED_TRACE(plain.size());
    std::string proof;
    ASSERT_EQ(EncryptString(plain, proof, key), 1);
    std::string decrypted;
    EXPECT_EQ(DecryptString(proof, decrypted, key), 1);
    EXPECT_EQ(decrypted, plain);
    // Another key text gives another text, never the plain one.
    EXPECT_EQ(DecryptString(proof, decrypted, "SomeOtherKey1234"), 1);
    EXPECT_NE(decrypted, plain);
  }
}

TEST(HandshakeCipherTest, EmptyAndOversizedProofsFail) {
  std::string out = "old";
  // A failed call still clears the old output.
  EXPECT_EQ(DecryptString("", out, "k"), 0);
  EXPECT_EQ(out, "");
  std::string proof;
  ASSERT_EQ(EncryptString(std::string(1001, 'x'), proof, "k"), 1);
  EXPECT_EQ(DecryptString(proof, out, "k"), 0);
  ASSERT_EQ(EncryptString(std::string(1000, 'x'), proof, "k"), 1);
  EXPECT_EQ(DecryptString(proof, out, "k"), 1);
}

}  // namespace
