/*
 * Keeps a text as it was given and turns it into markup at each rendering, so changing the format
 * later applies to the original text.
 */
#include "WText.h"

#include "HtmlEscape.h"
#include "web/XhtmlSanitizer.h"

namespace webui {

WText::WText() { setInline(true); }

WText::WText(const std::string& text, TextFormat format) : text_(text), format_(format) { setInline(true); }

void WText::setText(const std::string& text) {
  // Setting the same text again causes no repaint.
  if (text_ == text) return;
  text_ = text;
  repaint();
}

void WText::setTextFormat(TextFormat format) {
  format_ = format;
  repaint();
}

std::string WText::markup(const std::string& text, TextFormat format) {
  // Unsafe XHTML is sanitized too: no text reaches the page unchecked.
  return format == TextFormat::Plain ? escapeHtml(text) : XhtmlSanitizer::sanitize(text);
}

void WText::render(std::string& out) const {
  const char* tag = isInline() ? "span" : "div";
  openTag(out, tag);
  out += markup(text_, format_);
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace webui
