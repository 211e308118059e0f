#pragma once
// Class, interface and library ids are GUID text. Every comparison goes through NormalizeId,
// so "{abc…}" and "ABC…" name the same id.

#include <string>
#include <string_view>

namespace platform {

// The canonical form: surrounding blanks and one pair of braces dropped, letters upper case.
std::string NormalizeId(std::string_view id);
bool SameId(std::string_view a, std::string_view b);
// "{ABC…}", the form in which the settings file's keys and values hold an id.
std::string BracedId(std::string_view id);

}  // namespace platform
