#pragma once
// GUID text: 36 upper-case hexadecimal characters in the 8-4-4-4-12 pattern, no braces.
// Ids are stored in that form; every comparison goes through NormalizeId, so "{abc…}" and
// "ABC…" name the same id.

#include <string>
#include <string_view>

// A new random (version 4) GUID as GUID text.
std::string NewGuidString();

// The canonical form: surrounding blanks and one pair of braces dropped, GUID text upper
// case. Texts that are not GUID text (keys such as "job\batch") keep their letters.
std::string NormalizeId(std::string_view id);
bool SameId(std::string_view a, std::string_view b);
// "{ABC…}", the braced form that registry-style keys hold.
std::string BracedId(std::string_view id);
