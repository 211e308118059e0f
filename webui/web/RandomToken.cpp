/*
 * Turns OpenSSL random bytes into base32 text, five bits at a time, and checks the shape and
 * equality of such texts.
 */
#include "RandomToken.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace webui {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kTokenLength = 26;

}  // namespace

std::string randomToken() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("No random bytes available");
  std::string text;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      text += kAlphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  // 16 bytes give 128 bits: 25 letters take 125 of them, and the 3 left over are shifted up by 2
  // to form the 26th.
  if (bits > 0) text += kAlphabet[(buffer << (5 - bits)) & 31];
  return text;
}

bool isTokenText(std::string_view text) {
  if (text.size() != kTokenLength) return false;
  for (char c : text)
    if (kAlphabet.find(c) == std::string_view::npos) return false;
  return true;
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp takes a single length, so texts of unequal size are settled here first.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace webui
