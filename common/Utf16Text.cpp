/*
 * Converts text between UTF-8 and UTF-16, turning malformed input into U+FFFD instead of reporting
 * an error. Both directions pass through whole code points: NextCodePoint reads them from UTF-8
 * and AppendUtf8 writes them back. The byte functions add little-endian order on top, and
 * big-endian file text is byte-swapped first so that one decoder serves both orders. Nothing is
 * kept between calls.
 */
#include "Utf16Text.h"

#include <utility>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos] and moves pos past it.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  // Needs pos < text.size(). At least this one byte is consumed on every path, so a caller looping
  // on pos comes to an end.
  unsigned char lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only begin overlong forms, and 0xF5
  // upwards would exceed U+10FFFF, so none of them may lead.
  if (lead >= 0xC2 && lead <= 0xDF)
    extra = 1;
  else if (lead >= 0xE0 && lead <= 0xEF)
    extra = 2;
  else if (lead >= 0xF0 && lead <= 0xF4)
    extra = 3;
  else
    return kReplacement;
  // Keeps the payload bits of the lead. For E2 82 AC extra is 2, the mask is 0x0F, and cp goes
  // 0x2, 0x82, 0x20AC.
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed and gets decoded on its own: C3 41 gives U+FFFD and then
    // "A".
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not valid UTF-8.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kReplacement;
  return cp;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since a sequence never yields more units than it has bytes.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = NextCodePoint(text, pos);
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // U+1F600 leaves 0xF600 here, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
      // give DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

std::string Utf8ToUtf16LeBytes(std::string_view text) {
  std::string bytes;
  for (char16_t unit : Utf8ToUtf16(text)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Utf16LeBytesToUtf8(std::string_view bytes) {
  std::u16string units;
  // The unsigned casts matter: a negative char would sign-extend and overwrite the other half of
  // the unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // The ++i consumes the low surrogate, so the loop does not meet it again as an unpaired one.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      AppendUtf8(out, high || low ? kReplacement : unit);
    }
  }
  return out;
}

std::string UnicodeFileTextToUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16LeBytesToUtf8(bytes.substr(2));
  if (bytes.starts_with("\xFE\xFF")) {
    std::string swapped(bytes.substr(2));
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return Utf16LeBytesToUtf8(swapped);
  }
  // Unmarked bytes are returned as they are, without a check that they are valid UTF-8.
  return std::string(bytes);
}
