#pragma once
// Widgets around a centre, as Wt's WBorderLayout: North and South span the width, West,
// Center and East share the middle row, and the centre takes the space left. Drawn as a
// CSS grid whose tracks are only those of the regions in use.

#include "WLayout.h"

namespace webui {

enum class LayoutPosition { North, East, South, West, Center };

class WBorderLayout : public WLayout {
 public:
  template <class W>
  W* addWidget(std::unique_ptr<W> widget, LayoutPosition position) {
    W* raw = widget.get();
    place(std::move(widget), Item{nullptr, 0, 0, static_cast<int>(position)});
    return raw;
  }

  std::string containerStyle() const override;

 protected:
  std::string itemStyle(const Item& item) const override;

 private:
  bool has(LayoutPosition position) const;
};

}  // namespace webui
