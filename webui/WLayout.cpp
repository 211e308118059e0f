/*
 * Keeps an ordered list of items, separate from the ownership of their widgets, and renders each
 * in a styled wrapper. A widget belongs to the container once there is one; until then pending_
 * holds it. Changes to margins, spacing or content repaint the container if it exists.
 */
#include "WLayout.h"

#include "WContainerWidget.h"

#include <algorithm>

namespace webui {

void WLayout::setContentsMargins(int left, int top, int right, int bottom) {
  margins_[0] = left;
  margins_[1] = top;
  margins_[2] = right;
  margins_[3] = bottom;
  if (container_) container_->repaint();
}

void WLayout::repaintContainer() {
  if (container_) container_->repaint();
}

void WLayout::setSpacing(int spacing) {
  spacing_ = spacing;
  if (container_) container_->repaint();
}

WWidget* WLayout::place(std::unique_ptr<WWidget> widget, Item item, int index) {
  WWidget* raw = widget.get();
  item.widget = raw;
  // A negative index, or one past the last item, appends.
  const bool atEnd = index < 0 || index >= count();
  items_.insert(atEnd ? items_.end() : items_.begin() + index, item);
  // An item without a widget stays in the list and renders as an empty wrapper.
  if (!raw) return nullptr;
  if (container_) {
    container_->adopt(std::move(widget));
    container_->repaint();
  } else {
    pending_.push_back(std::move(widget));
  }
  return raw;
}

void WLayout::removeItem(const WWidget* widget) {
  // Drops only the list entry; the widget itself is not destroyed here.
  std::erase_if(items_, [widget](const Item& item) { return item.widget == widget; });
}

std::string WLayout::marginStyle() const {
  // CSS padding runs top, right, bottom, left: margins 1, 2, 3, 4 give "2px 3px 4px 1px".
  return "padding:" + std::to_string(margins_[1]) + "px " + std::to_string(margins_[2]) + "px " +
         std::to_string(margins_[3]) + "px " + std::to_string(margins_[0]) + "px;gap:" + std::to_string(spacing_) +
         "px;";
}

void WLayout::renderItems(std::string& out) const {
  for (const auto& item : items_) renderItem(item, out);
}

void WLayout::renderItem(const Item& item, std::string& out) const {
  // The wrapper is a column of one: its child fills it (webui.css), as a widget in a Wt
  // layout takes the size the layout gives it.
  out += "<div class=\"" + itemClass(item) + "\" style=\"" + itemStyle(item) + "\">";
  if (item.widget) item.widget->render(out);
  out += "</div>";
}

}  // namespace webui
