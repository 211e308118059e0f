/*
 * Renders an image from a link and repaints when the link or the text changes.
 */
#include "WImage.h"

#include "HtmlEscape.h"

namespace webui {

WImage::WImage(const WLink& link, const std::string& alternateText) : link_(link), alternateText_(alternateText) {
  setInline(true);
  watch_.watch(link_, [this] { repaint(); });
}

void WImage::setImageLink(const WLink& link) {
  link_ = link;
  // Comes after the assignment so that the watch is given the new link, not the one being
  // replaced.
  watch_.watch(link_, [this] { repaint(); });
  repaint();
}

void WImage::setAlternateText(const std::string& text) {
  alternateText_ = text;
  repaint();
}

void WImage::render(std::string& out) const {
  openTag(out, "img", " src=\"" + escapeHtml(link_.url()) + "\" alt=\"" + escapeHtml(alternateText_) + "\"");
}

}  // namespace webui
