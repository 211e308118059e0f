#include "WBoxLayout.h"

namespace webui {

std::string WBoxLayout::containerStyle() const {
  return std::string("display:flex;flex-direction:") +
         (direction_ == LayoutDirection::TopToBottom ? "column;" : "row;") + marginStyle();
}

std::string WBoxLayout::itemStyle(const Item& item) const {
  int stretch = item.stretch;
  return stretch > 0 ? "flex:" + std::to_string(stretch) + " 1 0;min-width:0;min-height:0;" : "flex:0 0 auto;";
}

std::string WBoxLayout::itemClass() const {
  return direction_ == LayoutDirection::TopToBottom ? "webui-item webui-item-column" : "webui-item";
}

}  // namespace webui
