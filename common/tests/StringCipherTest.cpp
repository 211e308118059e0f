/*
 * Checks the string encryption by undoing it with OpenSSL: the Base64 lines are decoded, then
 * decrypted with RC4 under a key that is rebuilt here from the MD5 of the pass phrase, and the
 * result must be the text in little-endian UTF-16. Further tests cover line breaks, the length
 * limit and the step log, which the fixture sends to a temporary folder.
 */
#include <common/StringCipher.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <fstream>
#include <sstream>

#include <tests/support/TempFolder.h>

namespace {

// Independent decryption with OpenSSL's RC4 (legacy provider) and Base64 decoder.
class OpenSslRc4 {
 public:
  // RC4 is in OpenSSL's legacy provider. Loading a provider explicitly turns off the automatic
  // loading of the default one, which MD5 needs, so both are loaded here.
  OpenSslRc4() : legacy_(OSSL_PROVIDER_load(nullptr, "legacy")), default_(OSSL_PROVIDER_load(nullptr, "default")) {}
  ~OpenSslRc4() {
    if (legacy_) OSSL_PROVIDER_unload(legacy_);
    if (default_) OSSL_PROVIDER_unload(default_);
  }
  bool Ready() const { return legacy_ && default_; }

  std::string Decrypt(const std::array<uint8_t, 16>& key, const std::string& data) const {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(data.size() + 16, '\0');
    int length = 0, final = 0;
    bool ok =
        EVP_DecryptInit_ex(ctx, EVP_rc4(), nullptr, key.data(), nullptr) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &final) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // The calls are chained, so the first failure skips the rest and an empty string is returned.
    out.resize(ok ? static_cast<size_t>(length + final) : 0);
    return out;
  }

 private:
  OSSL_PROVIDER* legacy_;
  OSSL_PROVIDER* default_;
};

std::string Base64Decode(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  std::string out(text.size() / 4 * 3 + 3, '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return "<bad base64>";
  // EVP_DecodeBlock counts padding as zero bytes: "Zg==" gives a length of 3, and taking off the
  // two "=" leaves 1. For an empty text find_last_not_of returns npos, and the unsigned arithmetic
  // wraps round to a padding of 0.
  size_t padding = text.size() - text.find_last_not_of('=') - 1;
  out.resize(static_cast<size_t>(length) - padding);
  return out;
}

std::string Md5(const std::string& bytes) {
  unsigned char digest[16];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// The key as the former provider made it: 5 digest bytes and 11 zero bytes.
std::array<uint8_t, 16> ExpectedKey(const std::string& utf16Passphrase) {
  std::string digest = Md5(utf16Passphrase);
  // The braces set all 16 bytes to zero, so those after the first five need no further step.
  std::array<uint8_t, 16> key{};
  for (int i = 0; i < 5; ++i) key[i] = static_cast<uint8_t>(digest[i]);
  return key;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StringCipherTest : public ::testing::Test {
 protected:
  TempFolder temp_;
  ScopedEnv logDir_{"VARN_LOG_DIR", temp_.Path()};
  OpenSslRc4 rc4_;
};

TEST_F(StringCipherTest, OpenSslDecryptsTheCipherText) {
  ASSERT_TRUE(rc4_.Ready());
  // "Añ€😀" (a surrogate pair last) with the pass phrase "clé".
  const std::string text = "A\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80";
  // The length is given because the text contains zero bytes, at which a plain literal would end.
  // The 10 bytes are three units of two bytes and a surrogate pair of four.
  const std::string utf16Text("\x41\x00\xF1\x00\xAC\x20\x3D\xD8\x00\xDE", 10);
  const std::string utf16Passphrase("\x63\x00\x6C\x00\xE9\x00", 6);
  std::string out;
  ASSERT_EQ(EncryptString(text, out, "cl\xC3\xA9"), 1);
  EXPECT_EQ(DeriveCipherKey("cl\xC3\xA9"), ExpectedKey(utf16Passphrase));
  EXPECT_EQ(rc4_.Decrypt(ExpectedKey(utf16Passphrase), Base64Decode(out)), utf16Text);
  // Rules out that the text was merely encoded and never encrypted.
  EXPECT_NE(Base64Decode(out), utf16Text);
}

TEST_F(StringCipherTest, LineBreaksEvery76Characters) {
  ASSERT_TRUE(rc4_.Ready());
  // Each character takes two bytes in UTF-16, and three bytes make four Base64 characters. So 19
  // characters are 38 bytes, 13 groups and 52 characters. With 57 there are 152 characters, two
  // full lines, and the CR LF after the second leaves an empty last piece.
  struct Case {
    size_t characters;
    std::vector<size_t> lines;  // lengths of the CR LF-separated pieces
  } cases[] = {
      {1, {4}},          {19, {52}},  // 38 bytes
      {28, {76}},                     // 56 bytes: 18 whole groups and a partial one
      {57, {76, 76, 0}},              // 114 bytes: 38 whole groups end with the line's CR LF
      {58, {76, 76, 4}},              // 116 bytes
      {60, {76, 76, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.characters) + " characters");
    std::string text(c.characters, 'k');
    std::string out;
    ASSERT_EQ(EncryptString(text, out, "secret"), 1);
    std::vector<size_t> lines;
    size_t start = 0;
    for (size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(end - start);
    // The rest after the last CR LF is a piece too, even when it is empty, which gives the 0 in
    // the table.
    lines.push_back(out.size() - start);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(out.find_first_of("\r\n", 0) == std::string::npos, c.lines.size() == 1);
    std::string utf16;
    // The braces build a string of two characters, the letter and a zero byte, which is its UTF-16
    // form for plain ASCII.
    for (char k : text) utf16 += std::string{k, '\0'};
    EXPECT_EQ(rc4_.Decrypt(ExpectedKey(std::string("s\0e\0c\0r\0e\0t\0", 12)), Base64Decode(out)), utf16);
  }
}

TEST_F(StringCipherTest, Base64MatchesTheStandardAlphabet) {
  // The last row is made of the 6-bit values 62 and 63 in turn, which reach the "+" and "/" at the
  // end of the alphabet.
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff\xbf", "+/+/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Base64EncodeLines(c.bytes), c.text);
  }
}

TEST_F(StringCipherTest, LengthLimit) {
  std::string out = "old";
  ASSERT_EQ(EncryptString(std::string(5985, 'x'), out, "p"), 1);
  // 5985 characters are 11970 bytes and 15960 Base64 characters, exactly 210 lines. Their 420
  // line-end characters bring the total to 16380. One more character would add a group of four and
  // reach 16384, which is refused and clears the output.
  EXPECT_EQ(out.size(), 16380u);
  EXPECT_EQ(EncryptString(std::string(5986, 'x'), out, "p"), 0);
  EXPECT_EQ(out, "");
}

TEST_F(StringCipherTest, EmptyTextAndTheStepLog) {
  std::string out = "old";
  ASSERT_EQ(EncryptString("", out, "secret phrase"), 1);
  EXPECT_EQ(out, "");
  ASSERT_EQ(EncryptString("the plain text", out, "secret phrase"), 1);
  EXPECT_EQ(CipherLogPath(), temp_.Path() + "/varnex.exe/fastcryp.log");
  std::string log = ReadAll(CipherLogPath());
  std::string steps;
  // Collects what follows each dash up to the line end. This works because the time stamps contain
  // no dash.
  for (size_t at = 0; (at = log.find("-", at)) != std::string::npos; ++at)
    steps += log.substr(at + 1, log.find("\r\n", at) - at - 1) + ",";
  // The first 1 fits the empty text, which stops after one step; the full run from 1 to 13 belongs
  // to the second call.
  EXPECT_EQ(steps, "1,1,2,3,4,5,6,7,8,9,10,11,12,13,");
  EXPECT_EQ(log.find("plain"), std::string::npos);
  EXPECT_EQ(log.find("secret"), std::string::npos);
}

}  // namespace
