#pragma once
// Base of the layouts: arranges the children of one container with CSS flex or grid
// (no script layout). The container owns the widgets; the layout keeps their placement.

#include "WWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace webui {

class WContainerWidget;

class WLayout {
 public:
  virtual ~WLayout() = default;

  void setContentsMargins(int left, int top, int right, int bottom);
  void setSpacing(int spacing);
  int spacing() const { return spacing_; }
  int count() const { return static_cast<int>(items_.size()); }

  // Style of the container element.
  virtual std::string containerStyle() const = 0;
  void removeItem(const WWidget* widget);
  // Writes each child inside a wrapper that carries its placement.
  void renderItems(std::string& out) const;

 protected:
  struct Item {
    WWidget* widget = nullptr;  // null for a stretch
    int stretch = 0;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
  };
  // Style of the wrapper around one child.
  virtual std::string itemStyle(const Item& item) const = 0;
  // Class of the wrappers (webui.css gives them their look).
  virtual std::string itemClass() const { return "webui-item"; }
  // Places the widget at `index` among the items, or after the last when `index` is -1.
  WWidget* place(std::unique_ptr<WWidget> widget, Item item, int index = -1);
  std::string marginStyle() const;
  const std::vector<Item>& items() const { return items_; }

 private:
  friend class WContainerWidget;
  WContainerWidget* container_ = nullptr;
  std::vector<Item> items_;
  std::vector<std::unique_ptr<WWidget>> pending_;  // added before the layout was installed
  int margins_[4] = {9, 9, 9, 9};
  int spacing_ = 6;
};

}  // namespace webui
