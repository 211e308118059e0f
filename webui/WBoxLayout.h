#pragma once
// A row or column of widgets with CSS flex, as Wt's WBoxLayout: the stretch factor becomes
// flex-grow and the spacing the gap.

#include "WLayout.h"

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

  std::string containerStyle() const override;

 protected:
  std::string itemStyle(const Item& item) const override;
  // A column gives each widget its width, as Wt's does: a width set on the widget is only the
  // width it asks for when the column is sized by its content.
  std::string itemClass() const override;

 private:
  LayoutDirection direction_;
};

}  // namespace webui
