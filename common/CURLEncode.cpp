/*
 * Encodes text byte by byte, with IsUnsafe choosing the bytes that EscapeChar replaces.
 */
#include "CURLEncode.h"

#include <cstring>

namespace {

const char kUnsafeChars[] = "\"<>%\\^[]`+$,@:;/!#?=&";
const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// With base 16, 233 gives 14 and 9, so "E9".
std::string CURLEncode::ToHex(unsigned char value, int base) const {
  return {kHexDigits[value / base % base], kHexDigits[value % base]};
}

bool CURLEncode::IsUnsafe(char c) const {
  // As signed values, bytes from 0x80 up are negative and fall below 33, so they get escaped.
  signed char value = static_cast<signed char>(c);
  if (value < 33 || value > 122) return true;
  return std::strchr(kUnsafeChars, value) != nullptr;
}

std::string CURLEncode::EscapeChar(char c) const { return "%" + ToHex(static_cast<unsigned char>(c)); }

std::string CURLEncode::URLEncode(const std::string& text) const {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsUnsafe(c))
      out += EscapeChar(c);
    else
      out += c;
  }
  return out;
}
