#pragma once
// Escaping of text for HTML element content and attribute values.

#include <string>
#include <string_view>

namespace webui {

void appendEscaped(std::string& out, std::string_view text);
std::string escapeHtml(std::string_view text);

}  // namespace webui
