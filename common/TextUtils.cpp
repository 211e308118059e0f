/*
 * Works on the bytes of UTF-8 text. Folding looks at byte pairs, while case changes and trimming
 * treat each byte by itself. Splitting fills the caller's vector with copies, and sorting swaps
 * the elements in place.
 */
#include "TextUtils.h"

#include <cctype>
#include <utility>

namespace {

// Replacements for the code points 192..255.
constexpr char kAccentTable[] =
    "AAAAAAECEEEEIIIIDNOOOOOx0UUUUYPs"
    "aaaaaaeceeeeiiiiOnooooo/0uuuuypy";

}  // namespace

std::string& FoldAccentsBuf(std::string& buffer) {
  // In UTF-8 the code points 192..255 are the two bytes C3 80..C3 BF.
  std::string out;
  out.reserve(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(buffer[i]);
    unsigned char next = i + 1 < buffer.size() ? static_cast<unsigned char>(buffer[i + 1]) : 0;
    // C3 is never a continuation byte in UTF-8, so only whole characters match: "Ñ", C3 91, takes
    // index 0x91 - 0x80 = 17. Each pair shrinks to one character. A C3 at the very end is copied
    // as it is, since next is then 0.
    if (lead == 0xC3 && next >= 0x80 && next <= 0xBF) {
      out += kAccentTable[next - 0x80];
      ++i;
    } else {
      out += buffer[i];
    }
  }
  buffer = std::move(out);
  return buffer;
}

std::string FoldAccents(const std::string& text) {
  std::string copy = text;
  return FoldAccentsBuf(copy);
}

uint16_t SplitString(std::string_view separator, const std::string& text, std::vector<std::string>& fields) {
  // The text must not be an element of fields, as clearing would destroy it before it is read.
  fields.clear();
  std::string_view rest(text);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // An empty separator would be found at 0 forever, so it is not searched for and the text becomes
  // one field. With ",", the text "a,,b," gives "a", "" and "b".
  if (!separator.empty()) {
    for (size_t pos; (pos = rest.find(separator)) != std::string_view::npos;) {
      fields.emplace_back(rest.substr(0, pos));
      rest.remove_prefix(pos + separator.size());
    }
  }
  if (!rest.empty()) fields.emplace_back(rest);
  return static_cast<uint16_t>(fields.size());
}

std::string ToLowerAscii(std::string text) {
  // The cast is needed because tolower is undefined for negative values other than EOF, which
  // bytes above 127 become where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void QuickSortStrings(std::vector<std::string>& items, int lo, int hi) {
  // Also ends the call for an empty vector passed with hi = -1.
  if (hi <= 0 || lo >= hi) return;
  // A copy, since the swaps below can move the element.
  const std::string pivot = items[(lo + hi) / 2];
  int i = lo;
  int j = hi;
  do {
    while (items[i] < pivot) ++i;
    while (items[j] > pivot) --j;
    if (i <= j) {
      std::swap(items[i], items[j]);
      ++i;
      --j;
    }
  } while (i < j);
  // The first pass always swaps, moving i up and j down, so both ranges are smaller than lo..hi
  // and the recursion ends.
  QuickSortStrings(items, lo, j);
  QuickSortStrings(items, i, hi);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
