/*
 * Draws a link with its text and child widgets, repainting when a property or the watched link
 * changes.
 */
#include "WAnchor.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "WText.h"

namespace webui {

WAnchor::WAnchor(const WLink& link, const std::string& text, TextFormat format)
    : link_(link), text_(text), format_(format) {
  setInline(true);
  watch_.watch(link_, [this] { repaint(); });
}

void WAnchor::setLink(const WLink& link) {
  link_ = link;
  // The watch has to follow the new link, or changes would still be reported for the old one.
  watch_.watch(link_, [this] { repaint(); });
  repaint();
}

void WAnchor::setText(const std::string& text) {
  text_ = text;
  repaint();
}

void WAnchor::setTarget(const std::string& target) {
  target_ = target;
  repaint();
}

void WAnchor::render(std::string& out) const {
  std::string extra;
  if (link_.type() == LinkType::InternalPath) {
    // Without an application there is no deployment path to prepend, so the bare path serves as
    // the address.
    std::string url = app() ? app()->bookmarkUrl(link_.internalPath()) : link_.internalPath();
    extra = " href=\"" + escapeHtml(url) + "\" data-path=\"" + escapeHtml(link_.internalPath()) + "\"";
  } else if (!link_.isNull()) {
    extra = " href=\"" + escapeHtml(link_.url()) + "\"";
  }
  // With noopener, a page opened in another window gets no handle on this one.
  if (!target_.empty()) extra += " target=\"" + escapeHtml(target_) + "\" rel=\"noopener\"";
  openTag(out, "a", extra);
  out += WText::markup(text_, format_);
  for (const auto& child : children()) child->render(out);
  out += "</a>";
}

}  // namespace webui
