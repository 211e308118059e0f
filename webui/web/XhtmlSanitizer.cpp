#include "XhtmlSanitizer.h"

#include "HtmlEscape.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <memory>

namespace webui {
namespace {

constexpr std::string_view kTags[] = {
    "a",   "abbr",     "b",   "big",   "blockquote", "br",     "caption", "center", "cite",  "code",
    "col", "colgroup", "dd",  "del",   "div",        "dl",     "dt",      "em",     "font",  "h1",
    "h2",  "h3",       "h4",  "h5",    "h6",         "hr",     "i",       "img",    "ins",   "li",
    "ol",  "p",        "pre", "small", "span",       "strong", "sub",     "sup",    "table", "tbody",
    "td",  "tr",       "th",  "thead", "tfoot",      "u",      "ul",      "label",  "s",     "strike"};
// Elements without content, written without an end tag.
constexpr std::string_view kVoidTags[] = {"br", "hr", "img", "col"};
// Elements whose content is written but not they themselves: the parser's frame around the
// text (and a second frame it opens for text after a "</html>"), and HTML 5's void elements,
// which libxml2 does not know as void, so it nests the text after them inside them.
constexpr std::string_view kTransparentTags[] = {"html", "body", "embed", "source", "track", "wbr", "keygen"};
// No id or name: rich text must not take over an element id of the page.
constexpr std::string_view kAttributes[] = {
    "href",    "src",     "alt",    "title",       "class",       "style", "width", "height", "align", "valign",
    "colspan", "rowspan", "border", "cellpadding", "cellspacing", "color", "face",  "size",   "target"};
constexpr std::string_view kUrlAttributes[] = {"href", "src"};
// URL schemes that run code or carry a document of their own; data: is allowed for images only.
constexpr std::string_view kRefusedSchemes[] = {"javascript", "vbscript", "data"};
constexpr std::string_view kAllowedDataPrefix = "data:image/";
// What lets a style fetch something, run code or pull in other rules, looked for in its
// text without blanks: functions that take a URL or an image (prefixed forms such as
// -webkit-image-set( included), IE's expression() and behaviors, Mozilla's bindings,
// @import, and script URLs.
constexpr std::string_view kRefusedStyleParts[] = {
    "url(",   "expression(", "image(",   "image-set(",   "cross-fade(", "element(", "src(",
    "paint(", "@import",     "behavior", "-moz-binding", "javascript:", "vbscript:"};

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Lower case without blanks and control characters: the way browsers read a URL's scheme
// (they drop tabs and line breaks anywhere), and stricter than they are for the rest.
std::string compacted(std::string_view text) {
  std::string result;
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

bool isRefusedUrl(std::string_view value) {
  std::string url = compacted(value);
  std::size_t colon = url.find(':');
  // A colon after a path, query or fragment starts no scheme.
  if (colon == std::string::npos || url.find_first_of("/?#") < colon) return false;
  if (!contains(kRefusedSchemes, url.substr(0, colon))) return false;
  return !url.starts_with(kAllowedDataPrefix);
}

// The style without its comments, as the browser's tokenizer reads it.
std::string withoutComments(std::string_view style) {
  std::string result;
  for (std::size_t i = 0; i < style.size(); ++i) {
    if (style.substr(i, 2) != "/*") {
      result += style[i];
      continue;
    }
    std::size_t end = style.find("*/", i + 2);
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return result;
}

bool hasRefusedStylePart(const std::string& text) {
  return std::any_of(std::begin(kRefusedStyleParts), std::end(kRefusedStyleParts),
                     [&text](std::string_view part) { return text.find(part) != std::string::npos; });
}

// A CSS escape ("u\72l(", "\75rl(") can spell any of the refused parts, and rich text has no
// need of escapes, so a backslash refuses the style. Comments are looked through both ways:
// a "/*" inside a quoted string starts no comment, so what a naive reading takes for one may
// hide a url( that the browser sees.
bool isUnsafeStyle(std::string_view value) {
  if (value.find('\\') != std::string_view::npos) return true;
  return hasRefusedStylePart(compacted(value)) || hasRefusedStylePart(compacted(withoutComments(value)));
}

bool attributeAllowed(std::string_view name, std::string_view value) {
  if (!contains(kAttributes, name)) return false;
  if (contains(kUrlAttributes, name) && isRefusedUrl(value)) return false;
  return !(name == "style" && isUnsafeStyle(value));
}

std::string_view nameOf(const xmlNode* node) {
  return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

// The decoded value of an attribute (entities and character references resolved).
std::string valueOf(const xmlAttr* attribute) {
  xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
  std::string result = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return result;
}

void writeAttributes(std::string& out, const xmlNode* element) {
  for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    std::string name = lower(nameOf(reinterpret_cast<const xmlNode*>(attribute)));
    std::string value = valueOf(attribute);
    if (attributeAllowed(name, value)) writeAttribute(out, name, value);
  }
}

void writeChildren(std::string& out, const xmlNode* parent);

void writeElement(std::string& out, const xmlNode* element) {
  std::string name = lower(nameOf(element));
  if (contains(kTransparentTags, name)) return writeChildren(out, element);
  if (!contains(kTags, name)) return;  // dropped with its content: script, style, head, svg, iframe, form, …
  out += '<' + name;
  writeAttributes(out, element);
  out += '>';
  if (contains(kVoidTags, name)) return;
  writeChildren(out, element);
  out += "</" + name + '>';
}

// Text is written escaped; comments, processing instructions and the raw content of the
// elements the parser reads as CDATA (script, style) are left out.
void writeChildren(std::string& out, const xmlNode* parent) {
  for (const xmlNode* child = parent->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE && child->content)
      appendEscaped(out, reinterpret_cast<const char*>(child->content));
    else if (child->type == XML_ELEMENT_NODE)
      writeElement(out, child);
  }
}

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// libxml2 sets up its global tables on first use; done once, before any thread parses.
void initializeParser() {
  static const bool initialized = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialized;
}

// The text inside the body of a document, so that text before the first element stays
// text (a bare fragment would get a paragraph around it). No network, no error output.
std::unique_ptr<xmlDoc, DocumentFree> parse(std::string_view xhtml) {
  initializeParser();
  std::string source = "<html><body>";
  source += xhtml;
  if (source.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  return std::unique_ptr<xmlDoc, DocumentFree>(
      htmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, "UTF-8",
                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD));
}

}  // namespace

std::string XhtmlSanitizer::sanitize(std::string_view xhtml) {
  // Most texts are plain labels, every widget's text is rich by default, and without a tag
  // or a reference the parser would give the same text back.
  if (xhtml.find_first_of("<&") == std::string_view::npos) return escapeHtml(xhtml);
  auto document = parse(xhtml);
  if (!document) return escapeHtml(xhtml);  // too large for the parser: shown as plain text
  std::string out;
  writeChildren(out, reinterpret_cast<const xmlNode*>(document.get()));
  return out;
}

}  // namespace webui
