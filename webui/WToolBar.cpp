/*
 * Sorts added widgets into button groups: right-aligned ones go to a list of their own, the others
 * are drawn in the order added and split where a separator came before them.
 */
#include "WToolBar.h"

#include <algorithm>

namespace webui {

void WToolBar::place(std::unique_ptr<WWidget> widget, AlignmentFlag alignment) {
  WWidget* raw = adopt(std::move(widget));
  if (raw && alignment == AlignmentFlag::Right) {
    right_.push_back(raw);
  } else if (raw && separatorPending_) {
    groupStarts_.push_back(raw);
    separatorPending_ = false;
  }
  repaint();
}

void WToolBar::addSeparator() {
  separatorPending_ = true;
  repaint();
}

// Both lists hold plain pointers, so a released child must leave them.
void WToolBar::childReleased(WWidget* child) {
  std::erase(right_, child);
  std::erase(groupStarts_, child);
}

void WToolBar::render(std::string& out) const {
  openTag(out, "div", " role=\"toolbar\"");
  out += "<div class=\"btn-group me-2\" role=\"group\">";
  for (const auto& child : children()) {
    // Right-aligned children are drawn after this loop, in their own group.
    if (std::find(right_.begin(), right_.end(), child.get()) != right_.end()) continue;
    if (std::find(groupStarts_.begin(), groupStarts_.end(), child.get()) != groupStarts_.end())
      out += "</div><div class=\"btn-group me-2\" role=\"group\">";
    child->render(out);
  }
  out += "</div>";
  if (!right_.empty()) {
    out += "<div class=\"btn-group ms-auto\" role=\"group\">";
    for (WWidget* child : right_) child->render(out);
    out += "</div>";
  }
  out += "</div>";
}

}  // namespace webui
