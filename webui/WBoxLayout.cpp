/*
 * Lays items out as a CSS flex row or column, with drag handles after the resizable ones. Sizes
 * are kept in resizable_ by item index; setResizable() and resizeItem() write them, and
 * itemStyle() and itemClass() look them up through indexOf().
 */
#include "WBoxLayout.h"

#include "WContainerWidget.h"

namespace webui {

std::string WBoxLayout::containerStyle() const {
  return std::string("display:flex;flex-direction:") +
         (direction_ == LayoutDirection::TopToBottom ? "column;" : "row;") + marginStyle();
}

void WBoxLayout::placeLayout(std::unique_ptr<WLayout> layout, int stretch) {
  auto box = std::make_unique<WContainerWidget>();
  box->setLayout(std::move(layout));
  place(std::move(box), Item{nullptr, stretch});
}

void WBoxLayout::setResizable(int index, bool enabled, const WLength& size) {
  if (enabled)
    resizable_[index] = size;
  else
    resizable_.erase(index);
  if (enabled && container()) container()->enableLayoutResize();
  repaintContainer();
}

void WBoxLayout::resizeItem(int index, int pixels) {
  auto found = resizable_.find(index);
  // A drag cannot make an item resizable: an index without an entry, or a negative size, is
  // dropped without a signal.
  if (found == resizable_.end() || pixels < 0) return;
  found->second = WLength(pixels);
  itemResized_.emit(index, pixels);
}

// Pointer arithmetic, so the item must be a reference into items(); a copy would give a
// meaningless index.
int WBoxLayout::indexOf(const Item& item) const { return static_cast<int>(&item - items().data()); }

void WBoxLayout::renderItems(std::string& out) const {
  const char* axis = direction_ == LayoutDirection::TopToBottom ? "v" : "h";
  const int last = count() - 1;
  for (const Item& item : items()) {
    renderItem(item, out);
    const int index = indexOf(item);
    // The last item has no neighbour to share a handle with, so it gets none even when marked
    // resizable.
    if (index < last && isResizable(index))
      out += "<div class=\"webui-splitter webui-splitter-" + std::string(axis) + "\" data-split=\"" +
             std::to_string(index) + "\" data-axis=\"" + axis + "\"></div>";
  }
}

std::string WBoxLayout::itemStyle(const Item& item) const {
  auto fixed = resizable_.find(indexOf(item));
  // A fixed size wins over the stretch factor; an auto entry falls through to it. Stretch 2 gives
  // "flex:2 1 0", and the zero minimums let the item shrink below its content.
  if (fixed != resizable_.end() && !fixed->second.isAuto()) return "flex:0 0 " + fixed->second.cssText() + ";";
  int stretch = item.stretch;
  return stretch > 0 ? "flex:" + std::to_string(stretch) + " 1 0;min-width:0;min-height:0;" : "flex:0 0 auto;";
}

std::string WBoxLayout::itemClass(const Item& item) const {
  std::string classes = direction_ == LayoutDirection::TopToBottom ? "webui-item webui-item-column" : "webui-item";
  auto fixed = resizable_.find(indexOf(item));
  if (fixed != resizable_.end() && !fixed->second.isAuto()) classes += " webui-item-sized";
  return classes;
}

}  // namespace webui
