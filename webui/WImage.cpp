#include "WImage.h"

#include "HtmlEscape.h"

namespace webui {

WImage::WImage(const WLink& link, const std::string& alternateText) : link_(link), alternateText_(alternateText) {
  setInline(true);
  followResource();
}

void WImage::setImageLink(const WLink& link) {
  link_ = link;
  followResource();
  repaint();
}

// A changed resource has a new URL: show it.
void WImage::followResource() {
  resourceChanged_.disconnect();
  if (link_.resource()) resourceChanged_ = link_.resource()->dataChanged().connect([this] { repaint(); });
}

void WImage::setAlternateText(const std::string& text) {
  alternateText_ = text;
  repaint();
}

void WImage::render(std::string& out) const {
  openTag(out, "img", " src=\"" + escapeHtml(link_.url()) + "\" alt=\"" + escapeHtml(alternateText_) + "\"");
}

}  // namespace webui
