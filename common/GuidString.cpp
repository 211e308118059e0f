/*
 * Makes random ids and brings id text to one form so that ids can be compared. NewGuidString
 * prints 16 random bytes directly in that form, while SameId and BracedId both pass their input
 * through NormalizeId, so the rules for blanks, braces and case sit in one place.
 */
#include "GuidString.h"

#include <sys/random.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

void FillRandom(uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    // getrandom may deliver fewer bytes than asked for, so each round requests only the rest.
    ssize_t got = ::getrandom(bytes + done, size - done, 0);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done == size) return;
  // getrandom cannot fail on a running kernel once seeded; this is the last resort.
  std::random_device device;
  for (; done < size; ++done) bytes[done] = static_cast<uint8_t>(device());
}

// The result points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// 8-4-4-4-12 hexadecimal digits.
bool IsGuidShaped(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

std::string NewGuidString() {
  uint8_t b[16];
  FillRandom(b, sizeof b);
  // The low four bits stay random: 0xAB becomes 0x4B.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  // The low six bits stay random: 0xFF becomes 0xBF, so this group begins with 8, 9, A or B.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string NormalizeId(std::string_view id) {
  std::string_view text = Trim(id);
  // Trimming again inside the braces makes "{ abc }" equal to "abc". Only one pair goes: "{{x}}"
  // becomes "{x}".
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = Trim(text.substr(1, text.size() - 2));
  std::string canonical(text);
  // Other keys keep their case, so "Job" and "job" are different ids.
  if (!IsGuidShaped(canonical)) return canonical;
  for (char& c : canonical) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return canonical;
}

bool SameId(std::string_view a, std::string_view b) { return NormalizeId(a) == NormalizeId(b); }

// Normalizing first keeps an id that already has braces from getting a second pair.
std::string BracedId(std::string_view id) { return "{" + NormalizeId(id) + "}"; }
