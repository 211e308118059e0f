#pragma once
// A navigation bar, as Wt's WNavigationBar: a title (optionally a link) and menus or other
// widgets aligned left or right, drawn as a Bootstrap navbar. It is never collapsed.

#include "WLink.h"
#include "WToolBar.h"

#include <memory>

namespace webui {

class WMenu;

class WNavigationBar : public WWidget {
 public:
  WNavigationBar() = default;

  void setTitle(const std::string& title, const WLink& link = WLink());
  const std::string& title() const { return title_; }
  // Kept for Wt's callers: the bar is drawn expanded at every width.
  void setResponsive(bool responsive) { responsive_ = responsive; }
  WMenu* addMenu(std::unique_ptr<WMenu> menu, AlignmentFlag alignment = AlignmentFlag::Left);
  template <class W>
  W* addWidget(std::unique_ptr<W> widget, AlignmentFlag alignment = AlignmentFlag::Left) {
    W* raw = widget.get();
    place(std::move(widget), alignment);
    return raw;
  }

  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "navbar navbar-expand navbar-dark"; }
  void childReleased(WWidget* child) override;

 private:
  void place(std::unique_ptr<WWidget> widget, AlignmentFlag alignment);
  void renderGroup(std::string& out, bool right) const;

  std::string title_;
  WLink link_;
  bool responsive_ = false;
  std::vector<WWidget*> right_;
};

}  // namespace webui
