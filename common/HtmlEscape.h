#pragma once
// Escaping of text for HTML element content and attribute values: &, <, >, " and ' become
// entities.

#include <string>
#include <string_view>

void AppendHtmlEscaped(std::string& out, std::string_view text);
std::string HtmlEscaped(std::string_view text);
