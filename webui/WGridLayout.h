#pragma once
// Widgets in the cells of a CSS grid, as Wt's WGridLayout; spans as in Wt.

#include "WLayout.h"

namespace webui {

class WGridLayout : public WLayout {
 public:
  template <class W>
  W* addWidget(std::unique_ptr<W> widget, int row, int column, int rowSpan = 1, int columnSpan = 1) {
    W* raw = widget.get();
    place(std::move(widget), Item{nullptr, 0, row, column, rowSpan, columnSpan});
    return raw;
  }
  void setColumnStretch(int column, int stretch);

  std::string containerStyle() const override;

 protected:
  std::string itemStyle(const Item& item) const override;

 private:
  std::vector<int> columnStretch_;
};

}  // namespace webui
