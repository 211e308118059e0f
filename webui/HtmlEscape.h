#pragma once
// Escaping of text for HTML element content and attribute values (common's escaper under the
// kit's names).

#include <common/HtmlEscape.h>

#include <string>
#include <string_view>

namespace webui {

inline void appendEscaped(std::string& out, std::string_view text) { AppendHtmlEscaped(out, text); }
inline std::string escapeHtml(std::string_view text) { return HtmlEscaped(text); }

// Appends ` name="value"` with the value escaped.
inline void writeAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendEscaped(out, value);
  out += '"';
}

}  // namespace webui
