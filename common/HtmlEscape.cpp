/*
 * Copies text byte by byte into the caller's string, so UTF-8 sequences pass unchanged and an
 * entity already present is escaped again: "&lt;" becomes "&amp;lt;".
 */
#include "HtmlEscape.h"

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  // A lower bound only, as each entity is longer than its character.
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}
