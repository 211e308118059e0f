/*
 * Draws a title followed by two groups of child widgets, left and right. The bar adopts each
 * widget as a child and notes only the right-aligned ones in right_; whatever is not listed there
 * is drawn on the left.
 */
#include "WNavigationBar.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "WMenu.h"

#include <algorithm>

namespace webui {

void WNavigationBar::setTitle(const std::string& title, const WLink& link) {
  title_ = title;
  link_ = link;
  repaint();
}

WMenu* WNavigationBar::addMenu(std::unique_ptr<WMenu> menu, AlignmentFlag alignment) {
  menu->addStyleClass("navbar-nav");
  return addWidget(std::move(menu), alignment);
}

void WNavigationBar::place(std::unique_ptr<WWidget> widget, AlignmentFlag alignment) {
  WWidget* raw = adopt(std::move(widget));
  if (raw && alignment == AlignmentFlag::Right) right_.push_back(raw);
  repaint();
}

// Keeps right_ free of pointers to children that have left the bar; for a left-aligned child
// nothing is erased.
void WNavigationBar::childReleased(WWidget* child) { std::erase(right_, child); }

// Walks the children in their own order, so each group keeps it. The wrapper is written even for
// an empty group.
void WNavigationBar::renderGroup(std::string& out, bool right) const {
  out += right ? "<div class=\"d-flex ms-auto\">" : "<div class=\"d-flex me-auto\">";
  for (const auto& child : children()) {
    bool isRight = std::find(right_.begin(), right_.end(), child.get()) != right_.end();
    if (isRight == right) child->render(out);
  }
  out += "</div>";
}

void WNavigationBar::render(std::string& out) const {
  openTag(out, "nav");
  out += "<div class=\"container-fluid\">";
  if (!title_.empty()) {
    // An internal path needs the application to become a bookmarkable URL; without one the link's
    // own url() is used. An empty result draws the title as a plain span.
    std::string url =
        link_.type() == LinkType::InternalPath && app() ? app()->bookmarkUrl(link_.internalPath()) : link_.url();
    out +=
        url.empty() ? "<span class=\"navbar-brand\">" : "<a class=\"navbar-brand\" href=\"" + escapeHtml(url) + "\">";
    appendEscaped(out, title_);
    out += url.empty() ? "</span>" : "</a>";
  }
  renderGroup(out, false);
  renderGroup(out, true);
  out += "</div></nav>";
}

}  // namespace webui
