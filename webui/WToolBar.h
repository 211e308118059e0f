#pragma once
// A row of buttons and other widgets, as Wt's WToolBar; widgets added right-aligned are
// drawn in their own group at the right end, and a separator starts a new group of the
// left-aligned ones.

#include "WGlobal.h"
#include "WInteractWidget.h"

namespace webui {

class WToolBar : public WInteractWidget {
 public:
  template <class W>
  W* addButton(std::unique_ptr<W> button, AlignmentFlag alignment = AlignmentFlag::Left) {
    return addWidget(std::move(button), alignment);
  }
  template <class W>
  W* addWidget(std::unique_ptr<W> widget, AlignmentFlag alignment = AlignmentFlag::Left) {
    W* raw = widget.get();
    place(std::move(widget), alignment);
    return raw;
  }
  void addSeparator();
  int count() const { return static_cast<int>(children().size()); }

  void render(std::string& out) const override;

 protected:
  void childReleased(WWidget* child) override;
  std::string themeClasses() const override { return "btn-toolbar"; }

 private:
  void place(std::unique_ptr<WWidget> widget, AlignmentFlag alignment);
  std::vector<WWidget*> right_;
  std::vector<WWidget*> groupStarts_;  // left-aligned widgets that follow a separator
  bool separatorPending_ = false;
};

}  // namespace webui
