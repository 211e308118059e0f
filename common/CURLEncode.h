#pragma once
// Percent-encoding of texts for query strings: every byte in the unsafe set or outside
// 33..122 becomes "%" and two upper-case hex digits.

#include <string>

class CURLEncode {
 public:
  virtual ~CURLEncode() = default;

  std::string ToHex(unsigned char value, int base = 16) const;
  bool IsUnsafe(char c) const;
  std::string EscapeChar(char c) const;
  // Works on the UTF-8 bytes, so a non-ASCII character becomes one escape per byte.
  std::string URLEncode(const std::string& text) const;
};
