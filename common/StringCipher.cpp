/*
 * Turns a text into UTF-16LE bytes, transforms them with RC4 and writes them as Base64 lines.
 * EncryptString runs the steps in order: the key is derived into a CipherSession, the bytes are
 * transformed in place and encoded, and the result is moved to the output only when its length
 * fits. Numbered step lines go to the log along the way and show how far a call came.
 */
#include "StringCipher.h"

#include <openssl/evp.h>

#include <utility>

#include "CMD5Checksum.h"
#include "FileUtils.h"
#include "LogLine.h"
#include "PathUtils.h"
#include "Utf16Text.h"
#include "VarnFolders.h"

namespace {

constexpr size_t kMaxBase64Chars = 16383;
constexpr size_t kGroupsPerLine = 19;

// Step numbers only: the text, the pass phrase and the key never reach the log.
void LogStep(const char* step) {
  std::string path = CipherLogPath();
  // AppendLogLine creates a missing file but not its folders.
  CreateFolderTree(GetFolderPart(path));
  AppendLogLine(path, step);
}

std::string EncodeBlock(const std::string& bytes, size_t offset, size_t length) {
  // Four characters for each started 3-byte group, plus one for the NUL that EVP_EncodeBlock
  // writes; the resize drops that NUL. Zero bytes give an empty text.
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()) + offset, static_cast<int>(length));
  out.resize(static_cast<size_t>(written));
  return out;
}

// Releases the provider and the key material when the call ends, on every path.
class CipherSession {
 public:
  CipherSession() = default;
  // "12" and "13" therefore close the steps of every call that created a session, also of one that
  // fails on the length and skips "11".
  ~CipherSession() {
    LogStep("12");
    key_.fill(0);
    LogStep("13");
  }
  CipherSession(const CipherSession&) = delete;
  CipherSession& operator=(const CipherSession&) = delete;

  std::array<uint8_t, 16>& key() { return key_; }

 private:
  std::array<uint8_t, 16> key_{};
};

}  // namespace

std::string CipherLogPath() { return GetLogFolder() + "/varnex.exe/fastcryp.log"; }

int AcquireCryptContext(CryptProviderHandle& provider) {
  LogStep("2");
  provider = 1;
  return 1;
}

std::array<uint8_t, 16> DeriveCipherKey(const std::string& passPhrase) {
  std::string bytes = Utf8ToUtf16LeBytes(passPhrase);
  CMD5Checksum checksum;
  checksum.Update(bytes.data(), bytes.size());
  uint8_t digest[16];
  checksum.FinalBytes(digest);
  std::array<uint8_t, 16> key{};
  // The other 11 bytes stay zero but still count: the key setup walks all 16, so a 5-byte key
  // would give a different stream.
  for (size_t i = 0; i < 5; ++i) key[i] = digest[i];
  return key;
}

// XOR with the key stream lets the same call with the same key undo itself. The state starts
// afresh at each call, so a text must be passed whole, not in pieces.
void Rc4Transform(const std::array<uint8_t, 16>& key, std::string& bytes) {
  uint8_t state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % key.size()]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  int i = 0, j = 0;
  for (char& c : bytes) {
    i = (i + 1) & 0xFF;
    j = (j + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
    c = static_cast<char>(static_cast<uint8_t>(c) ^ state[(state[i] + state[j]) & 0xFF]);
  }
}

std::string Base64EncodeLines(const std::string& bytes) {
  const size_t groups = bytes.size() / 3;
  const size_t lines = groups / kGroupsPerLine;
  std::string out;
  // Every line, the last (possibly empty) one included, gets CR LF; the very last is taken
  // back, so a full last line keeps its own.
  for (size_t line = 0; line <= lines; ++line) {
    // 57 bytes are 19 groups: one full line, then an empty one whose CR LF is taken back, so the
    // text ends with the first line's CR LF. 60 bytes give 76 characters, CR LF and 4 more.
    size_t count = line == lines ? groups % kGroupsPerLine : kGroupsPerLine;
    out += EncodeBlock(bytes, line * kGroupsPerLine * 3, count * 3);
    out += "\r\n";
  }
  out.resize(out.size() - 2);
  // The remaining 1 or 2 bytes are encoded last because padding may stand only at the end of the
  // text.
  if (bytes.size() % 3) out += EncodeBlock(bytes, groups * 3, bytes.size() % 3);
  return out;
}

int EncryptString(const std::string& text, std::string& out, const std::string& passPhrase) {
  LogStep("1");
  out.clear();
  if (text.empty()) return 1;
  CipherSession session;
  CryptProviderHandle provider = 0;
  if (!AcquireCryptContext(provider)) return 0;
  LogStep("3");
  LogStep("4");
  session.key() = DeriveCipherKey(passPhrase);
  LogStep("5");
  LogStep("6");
  LogStep("7");
  std::string bytes = Utf8ToUtf16LeBytes(text);
  LogStep("8");
  Rc4Transform(session.key(), bytes);
  LogStep("9");
  LogStep("10");
  std::string encoded = Base64EncodeLines(bytes);
  // 5985 units are 11970 bytes, or 3990 groups in 210 full lines of 78 characters with CR LF:
  // 16380 fits. One more unit adds a padded group, making 16384, and the call fails with out still
  // empty.
  if (encoded.size() > kMaxBase64Chars) return 0;
  LogStep("11");
  out = std::move(encoded);
  return 1;
}
