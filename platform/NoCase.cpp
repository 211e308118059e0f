/*
 * Compares byte by byte through tolower; the casts keep bytes above 127 within the range tolower
 * accepts.
 */
#include "NoCase.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace platform
