#pragma once
// Percent-decoding and parsing of query strings and url-encoded form bodies, whose text
// browsers send as UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webui {

using ParameterList = std::vector<std::pair<std::string, std::string>>;

// Decodes %XX escapes (and '+' as space when plusAsSpace); nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace);
std::string percentEncode(std::string_view text);
// Parses "a=1&b=2" in order; nullopt when an escape is malformed or a decoded name or
// value is not UTF-8 (such bytes would reach widgets and databases as broken text).
std::optional<ParameterList> parseUrlEncoded(std::string_view text);
// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(std::string_view text);

}  // namespace webui
