#include "WPushButton.h"

#include "HtmlEscape.h"
#include "WText.h"

namespace webui {

void WPushButton::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  repaint();
}

void WPushButton::setIcon(const WLink& link) {
  icon_ = link;
  repaint();
}

void WPushButton::setDefault(bool enabled) {
  default_ = enabled;
  repaint();
}

std::string WPushButton::themeClasses() const {
  if (styleClass().find("btn-") != std::string::npos) return "btn";
  return default_ ? "btn btn-primary" : "btn btn-secondary";
}

void WPushButton::render(std::string& out) const {
  std::string extra = " type=\"button\"";
  if (!isEnabled()) extra += " disabled";
  openTag(out, "button", extra);
  if (!icon_.isNull()) out += "<img src=\"" + escapeHtml(icon_.url()) + "\" alt=\"\"> ";
  out += WText::markup(text_, format_);
  out += "</button>";
}

}  // namespace webui
