/*
 * Turns the Base64 text of a proof back into bytes, decrypts them with a key derived from keyText
 * and converts the UTF-16LE result to UTF-8.
 */
#include "HandshakeCipher.h"

#include <common/StringCipher.h>
#include <common/Utf16Text.h>

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> Base64Decode(std::string_view text, size_t capacity) {
  std::string out;
  uint32_t bits = 0;
  int bitCount = 0;
  for (char c : text) {
    if (c == '\0') break;
    int value = Base64Value(c);
    if (value < 0) continue;
    // For "TW" the values 19 and 22 make 12 bits: the upper 8 give 77 ("M"), and 4 wait for the
    // next character.
    bits = (bits << 6) | static_cast<uint32_t>(value);
    bitCount += 6;
    if (bitCount < 8) continue;
    bitCount -= 8;
    if (out.size() == capacity) return std::nullopt;
    out += static_cast<char>((bits >> bitCount) & 0xFF);
  }
  return out;
}

int DecryptString(const std::string& proof, std::string& out, const std::string& keyText) {
  out.clear();
  if (proof.empty()) return 0;
  CryptProviderHandle provider = 0;
  if (!AcquireCryptContext(provider)) return 0;
  // Two bytes per UTF-16 unit: 2000 bytes still fit, one more fails.
  std::optional<std::string> bytes = Base64Decode(proof, 2 * kProofBufferUnits);
  if (!bytes) return 0;
  auto key = DeriveCipherKey(keyText);
  Rc4Transform(key, *bytes);
  key.fill(0);
  out = Utf16LeBytesToUtf8(*bytes);
  // RC4 checks nothing, so another key also ends here, with different text in out.
  return 1;
}
