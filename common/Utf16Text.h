#pragma once
// UTF-8 text as UTF-16 code units, for the formats that count or store UTF-16.

#include <string>
#include <string_view>

// Invalid UTF-8 bytes become U+FFFD; code points above U+FFFF become surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view text);
// The UTF-16 little-endian bytes of the text, without a terminator.
std::string Utf8ToUtf16LeBytes(std::string_view text);
// The UTF-8 text of UTF-16 little-endian bytes; an odd trailing byte is dropped and an
// unpaired surrogate becomes U+FFFD.
std::string Utf16LeBytesToUtf8(std::string_view bytes);
// The text of a file's bytes as UTF-8: a byte-order mark decides between UTF-8, UTF-16
// little-endian and UTF-16 big-endian (the mark itself is dropped); without one, UTF-8.
std::string UnicodeFileTextToUtf8(std::string_view bytes);
