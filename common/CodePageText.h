#pragma once
// Text written for programs that read an 8-bit code page (Windows-1252 and the like) instead
// of UTF-8. A character the code page cannot hold, or a byte that is no valid UTF-8, becomes
// "?" and is counted, so that a caller can report the loss instead of hiding it.

#include <cstddef>
#include <string>
#include <string_view>

// The code page the files of the older desktop tools are written in.
inline constexpr const char* kDefaultCodePage = "WINDOWS-1252";

struct CodePageText {
  std::string bytes;         // the text in the code page
  std::size_t replaced = 0;  // characters written as "?"
};

// `utf8` in `code_page` (an iconv name such as "WINDOWS-1252" or "ISO-8859-15"). Throws
// std::invalid_argument when the code page is unknown.
CodePageText ToCodePage(std::string_view utf8, const std::string& code_page = kDefaultCodePage);
