#pragma once
// Escaping of text for HTML element content and attribute values (common's escaper under the
// kit's names).

#include <common/HtmlEscape.h>

#include <string>
#include <string_view>

namespace webui {

inline void appendEscaped(std::string& out, std::string_view text) { AppendHtmlEscaped(out, text); }
inline std::string escapeHtml(std::string_view text) { return HtmlEscaped(text); }

}  // namespace webui
