#pragma once
// ASCII case-insensitive comparison, as registry names and late-bound member names compare.

#include <string_view>

namespace platform {

bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
