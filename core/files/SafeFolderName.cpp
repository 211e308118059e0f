/*
 * Tests a name for use as one path component, or escapes it into one.
 */
#include "SafeFolderName.h"

bool IsSafeFolderName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '/' || c == '\\' || c == 0x7f) return false;
  return true;
}

std::string SafeFileName(const std::string& name) {
  if (name == "." || name == "..") return name == "." ? "%2E" : "%2E%2E";
  static const char* kHex = "0123456789ABCDEF";
  std::string safe;
  for (unsigned char c : name) {
    // The percent sign is escaped too, so that two names stay apart: "a/b" becomes "a%2Fb",
    // "a%2Fb" becomes "a%252Fb".
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%') {
      safe += '%';
      safe += kHex[c >> 4];
      safe += kHex[c & 15];
    } else {
      safe += static_cast<char>(c);
    }
  }
  return safe;
}
