#pragma once
// Text helpers: folding accented Latin-1 letters to plain ones, splitting on a separator and
// sorting a string array. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Replaces the code points 192..255 by their plain letters ("Ñandú" → "Nandu") in place;
// other characters are left as they are. Returns the buffer.
std::string& FoldAccentsBuf(std::string& buffer);
std::string FoldAccents(const std::string& text);

// Empties the array, drops leading blanks, then appends the fields between separators; a
// trailing empty field is dropped. Returns the number of fields.
uint16_t SplitString(std::string_view separator, const std::string& text, std::vector<std::string>& fields);

// The text with the ASCII letters A-Z lower-cased; other bytes are kept.
std::string ToLowerAscii(std::string text);

// The text without the blanks (spaces, tabs, line breaks) at its ends.
std::string TrimBlanks(const std::string& text);

// Equal texts but for the case of ASCII letters (as registry and member names compare).
bool EqualNoCase(std::string_view a, std::string_view b);

// Sorts items[lo..hi] ascending by ordinal (byte) comparison.
void QuickSortStrings(std::vector<std::string>& items, int lo, int hi);
