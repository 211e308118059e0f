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
  // The container the layout arranges; null until it is set on one.
  WContainerWidget* container() const { return container_; }

  // Style of the container element.
  virtual std::string containerStyle() const = 0;
  void removeItem(const WWidget* widget);
  // Writes each child inside a wrapper that carries its placement.
  virtual void renderItems(std::string& out) const;
  // Items whose size the user drags (WBoxLayout::setResizable): the container then listens
  // for the browser's report, which comes to resizeItem.
  virtual bool hasResizableItems() const { return false; }
  virtual void resizeItem(int /*index*/, int /*pixels*/) {}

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
  virtual std::string itemClass(const Item& /*item*/) const { return "webui-item"; }
  // Redraws the container (nothing before the layout is set on one).
  void repaintContainer();
  // Writes one child inside its wrapper.
  void renderItem(const Item& item, std::string& out) const;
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
