#pragma once
// A menu that pops up, as Wt's WPopupMenu: at a point or a mouse event, or next to a
// widget. Without a parent it is drawn at the page's top level above everything (dialogs
// too); inside a popup's item it opens to the side on hover. Choosing an item hides the
// whole chain and emits triggered(item); a click outside, Escape or the auto-hide delay
// hide it too. Every hiding emits aboutToHide().

#include "WGlobal.h"
#include "WMenu.h"
#include "WPoint.h"

#include <optional>

namespace webui {

class WMouseEvent;

class WPopupMenu : public WMenu {
 public:
  explicit WPopupMenu(WStackedWidget* contentsStack = nullptr);
  ~WPopupMenu() override;

  void popup(const WMouseEvent& event);
  void popup(const WPoint& point);
  // Below the widget (Vertical) or to its right (Horizontal).
  void popup(WWidget* location, Orientation orientation = Orientation::Vertical);
  void setHidden(bool hidden) override;
  // Hides the menu once the pointer has been outside it for the delay (milliseconds).
  void setAutoHide(bool enabled, int autoHideDelay = 0);
  // The item chosen last; null until one is.
  WMenuItem* result() const { return result_; }
  Signal<WMenuItem*>& triggered() { return triggered_; }
  Signal<>& aboutToHide() { return aboutToHide_; }

  bool isPopup() const override { return true; }
  void render(std::string& out) const override;

 protected:
  void activate(WMenuItem* item) override;
  std::string themeClasses() const override;

 private:
  friend class WMenuItem;
  // Called by the item that holds this menu: the menu leaves the page's top level.
  void becomeSubMenu(bool opensOnHover);
  WPopupMenu* topLevelMenu();
  void setOpen(bool open);

  std::optional<WPoint> point_;
  std::string anchorId_;
  Orientation orientation_ = Orientation::Vertical;
  int autoHideDelay_ = -1;  // -1: off
  bool global_ = false;
  bool hover_ = false;
  WMenuItem* result_ = nullptr;
  Signal<WMenuItem*> triggered_;
  Signal<> aboutToHide_;
};

}  // namespace webui
