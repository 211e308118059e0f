#include "XhtmlSanitizer.h"

#include "HtmlEscape.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace webui {
namespace {

constexpr std::string_view kTags[] = {
    "a",   "abbr",     "b",   "big",   "blockquote", "br",     "caption", "center", "cite",  "code",
    "col", "colgroup", "dd",  "del",   "div",        "dl",     "dt",      "em",     "font",  "h1",
    "h2",  "h3",       "h4",  "h5",    "h6",         "hr",     "i",       "img",    "ins",   "li",
    "ol",  "p",        "pre", "small", "span",       "strong", "sub",     "sup",    "table", "tbody",
    "td",  "tr",       "th",  "thead", "tfoot",      "u",      "ul",      "label",  "s",     "strike"};
// No id or name: rich text must not take over an element id of the page.
constexpr std::string_view kAttributes[] = {
    "href",    "src",     "alt",    "title",       "class",       "style", "width", "height", "align", "valign",
    "colspan", "rowspan", "border", "cellpadding", "cellspacing", "color", "face",  "size",   "target"};

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// The URL without blanks and control characters, the way browsers read a scheme.
bool isScriptUrl(std::string_view value) {
  std::string compact;
  for (char c : value)
    if (static_cast<unsigned char>(c) > ' ') compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return compact.starts_with("javascript:") || compact.starts_with("vbscript:") || compact.starts_with("data:text");
}

bool attributeAllowed(std::string_view name, std::string_view value) {
  if (!contains(kAttributes, name)) return false;
  if ((name == "href" || name == "src") && isScriptUrl(value)) return false;
  if (name == "style") {
    std::string text = lower(value);
    if (text.find("url(") != std::string::npos || text.find("expression(") != std::string::npos) return false;
  }
  return true;
}

void writeNode(std::string& out, const pugi::xml_node& node) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      appendEscaped(out, child.value());
      continue;
    }
    if (child.type() != pugi::node_element) continue;
    std::string name = lower(child.name());
    if (!contains(kTags, name)) continue;  // dropped with its content
    out += '<' + name;
    for (pugi::xml_attribute attribute : child.attributes()) {
      std::string attributeName = lower(attribute.name());
      if (!attributeAllowed(attributeName, attribute.value())) continue;
      out += ' ' + attributeName + "=\"";
      appendEscaped(out, attribute.value());
      out += '"';
    }
    if (name == "br" || name == "hr" || name == "img" || name == "col") {
      out += '>';
      continue;
    }
    out += '>';
    writeNode(out, child);
    out += "</" + name + '>';
  }
}

}  // namespace

std::string XhtmlSanitizer::sanitize(std::string_view xhtml) {
  // Wrapped, so that text with several top-level elements (or none) parses. HTML's named
  // entities are not XML's; the common one is turned into its character first.
  std::string source = "<root>";
  for (std::size_t i = 0; i < xhtml.size(); ++i) {
    if (xhtml.substr(i, 6) == "&nbsp;") {
      source += "\xC2\xA0";
      i += 5;
    } else {
      source += xhtml[i];
    }
  }
  source += "</root>";
  pugi::xml_document document;
  if (!document.load_buffer(source.data(), source.size(), pugi::parse_default, pugi::encoding_utf8))
    return escapeHtml(xhtml);
  std::string out;
  writeNode(out, document.child("root"));
  return out;
}

}  // namespace webui
