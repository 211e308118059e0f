#pragma once
// 128-bit random texts for page ids, page tokens and browser keys (OpenSSL RAND_bytes,
// base32 without padding: 26 characters of [a-z2-7]).

#include <string>
#include <string_view>

namespace webui {

std::string randomToken();
bool isTokenText(std::string_view text);
// Comparison whose time does not depend on where the texts differ.
bool equalInConstantTime(std::string_view a, std::string_view b);

}  // namespace webui
