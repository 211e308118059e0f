#include "WPanel.h"

#include "WText.h"

namespace webui {

void WPanel::setTitle(const std::string& title) {
  title_ = title;
  repaint();
}

void WPanel::replaceCentral(std::unique_ptr<WWidget> widget) {
  if (central_) release(central_);
  central_ = adopt(std::move(widget));
  repaint();
}

void WPanel::childReleased(WWidget* child) {
  if (child == central_) central_ = nullptr;
}

void WPanel::render(std::string& out) const {
  openTag(out, "div");
  if (!title_.empty()) out += "<div class=\"card-header\">" + WText::markup(title_, TextFormat::XHTML) + "</div>";
  out += "<div class=\"card-body\">";
  if (central_) central_->render(out);
  out += "</div></div>";
}

}  // namespace webui
