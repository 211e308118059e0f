#pragma once
// A row or column of widgets with CSS flex, as Wt's WBoxLayout: the stretch factor becomes
// flex-grow and the spacing the gap. A nested layout takes a container of its own. An item
// made resizable gets a drag handle between it and the next item; a drag fixes the item's
// size (width in a row, height in a column) and itemResized() reports it in pixels.

#include "Signal.h"
#include "WLayout.h"

#include <map>

namespace webui {

enum class LayoutDirection { LeftToRight, TopToBottom };

class WBoxLayout : public WLayout {
 public:
  explicit WBoxLayout(LayoutDirection direction) : direction_(direction) {}

  template <class W>
  W* addWidget(std::unique_ptr<W> widget, int stretch = 0) {
    W* raw = widget.get();
    place(std::move(widget), Item{nullptr, stretch});
    return raw;
  }
  // Puts the widget before the item at `index` (at the end when `index` is past the last).
  template <class W>
  W* insertWidget(int index, std::unique_ptr<W> widget, int stretch = 0) {
    W* raw = widget.get();
    place(std::move(widget), Item{nullptr, stretch}, index);
    return raw;
  }
  void addStretch(int stretch = 0) { place(nullptr, Item{nullptr, stretch > 0 ? stretch : 1}); }
  // The layout in a container of its own, placed as one item.
  template <class L>
  L* addLayout(std::unique_ptr<L> layout, int stretch = 0) {
    L* raw = layout.get();
    placeLayout(std::move(layout), stretch);
    return raw;
  }

  // A handle between the item at `index` and the next one; `size` (pixels) fixes the item's
  // size from the start, auto leaves it to the stretch factors until a drag.
  void setResizable(int index, bool enabled = true, const WLength& size = WLength());
  bool isResizable(int index) const { return resizable_.count(index) != 0; }
  // The item's index and its new size in pixels, after each drag.
  Signal<int, int>& itemResized() { return itemResized_; }

  bool hasResizableItems() const override { return !resizable_.empty(); }
  void resizeItem(int index, int pixels) override;
  void renderItems(std::string& out) const override;

  std::string containerStyle() const override;

 protected:
  std::string itemStyle(const Item& item) const override;
  // A column gives each widget its width, as Wt's does: a width set on the widget is only the
  // width it asks for when the column is sized by its content.
  // A dragged or given size also makes the widget fill its item across the layout.
  std::string itemClass(const Item& item) const override;

 private:
  void placeLayout(std::unique_ptr<WLayout> layout, int stretch);
  int indexOf(const Item& item) const;

  LayoutDirection direction_;
  std::map<int, WLength> resizable_;  // item index -> fixed size (auto: none yet)
  Signal<int, int> itemResized_;
};

}  // namespace webui
