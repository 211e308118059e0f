#pragma once
// The Cookie header read as browsers send it: "name=value" items separated by ";", blanks
// around names and values dropped, a value's quotes removed and its percent escapes
// decoded where they decode; of two cookies of one name the first counts.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace webui {

std::map<std::string, std::string> cookiesOf(std::string_view header);
// The value cookiesOf(header) holds for name, without reading the other cookies.
std::optional<std::string> findCookie(std::string_view header, std::string_view name);

}  // namespace webui
