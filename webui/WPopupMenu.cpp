/*
 * Opening and closing all pass through setHidden, which turns a real change of visibility into a
 * setPopupOpen call on the application and, on closing, an aboutToHide signal. The popup overloads
 * first store a point or an anchor id, clearing the other, then repaint and unhide; render hands
 * that position to the page as data attributes. A menu starts as a hidden global widget, and
 * becomeSubMenu takes it off that list when an item takes it over.
 */
#include "WPopupMenu.h"

#include "WApplication.h"
#include "WMenuItem.h"
#include "WMouseEvent.h"

namespace webui {

WPopupMenu::WPopupMenu(WStackedWidget* contentsStack) : WMenu(contentsStack) {
  // Naming WWidget bypasses this class's override, so building a menu reports no closing.
  WWidget::setHidden(true);
  // The glue fires this when the user closes the menu in the page (click outside, Escape,
  // auto-hide).
  eventSignal<NoClass>("webui-hide", "webui-hide").connect([this] { hide(); });
  if (app()) {
    app()->addGlobalWidget(this);
    global_ = true;
  }
}

WPopupMenu::~WPopupMenu() {
  if (!app()) return;
  app()->setPopupOpen(this, false);
  if (global_) app()->removeGlobalWidget(this);
}

void WPopupMenu::popup(const WMouseEvent& event) { popup(WPoint(event.document().x, event.document().y)); }

void WPopupMenu::popup(const WPoint& point) {
  point_ = point;
  anchorId_.clear();
  repaint();
  setHidden(false);
}

void WPopupMenu::popup(WWidget* location, Orientation orientation) {
  point_.reset();
  anchorId_ = location ? location->id() : std::string();
  orientation_ = orientation;
  repaint();
  setHidden(false);
}

void WPopupMenu::setHidden(bool hidden) {
  bool wasHidden = isHidden();
  WMenu::setHidden(hidden);
  // Hiding a hidden menu emits nothing, and a hover menu never reports itself open or closed.
  if (hover_ || hidden == wasHidden) return;
  setOpen(!hidden);
  if (hidden) aboutToHide_.emit();
}

void WPopupMenu::setOpen(bool open) {
  if (app()) app()->setPopupOpen(this, open);
}

void WPopupMenu::setAutoHide(bool enabled, int autoHideDelay) {
  // A negative delay counts as 0, since -1 means off and makes render leave out data-autohide.
  autoHideDelay_ = enabled ? std::max(0, autoHideDelay) : -1;
  repaint();
}

void WPopupMenu::becomeSubMenu(bool opensOnHover) {
  if (global_ && app()) app()->removeGlobalWidget(this);
  global_ = false;
  hover_ = opensOnHover;
  // A hover menu is shown by the style sheet whenever its item is, so it is never hidden
  // here (its items must stay exposed); a drop-down waits for its item's click.
  setOpen(false);
  WWidget::setHidden(!opensOnHover);
}

WPopupMenu* WPopupMenu::topLevelMenu() {
  WPopupMenu* menu = this;
  // Climbs from menu to holding item to that item's menu, stopping where the outer menu is not a
  // popup, such as a plain menu bar.
  while (auto* item = dynamic_cast<WMenuItem*>(menu->parent())) {
    auto* outer = dynamic_cast<WPopupMenu*>(item->parentMenu());
    if (!outer) break;
    menu = outer;
  }
  return menu;
}

void WPopupMenu::activate(WMenuItem* item) {
  WPopupMenu* top = topLevelMenu();
  result_ = item;
  top->result_ = item;
  // Both results are set before hiding, so an aboutToHide handler can already read result(); the
  // triggered handlers then run with the chain closed.
  top->hide();
  item->triggered().emit(item);
  itemSelected().emit(item);
  triggered_.emit(item);
  // Without this test a top-level menu would emit triggered twice for one choice.
  if (top != this) top->triggered_.emit(item);
}

std::string WPopupMenu::themeClasses() const {
  if (hover_) return "dropdown-menu webui-submenu";
  return global_ ? "dropdown-menu show webui-popup webui-popup-global" : "dropdown-menu show webui-popup";
}

void WPopupMenu::render(std::string& out) const {
  std::string extra = " role=\"menu\"";
  if (!hover_) {
    if (point_)
      extra += " data-x=\"" + std::to_string(point_->x()) + "\" data-y=\"" + std::to_string(point_->y()) + "\"";
    if (!anchorId_.empty())
      extra += " data-anchor=\"" + anchorId_ + "\" data-orient=\"" +
               (orientation_ == Orientation::Horizontal ? "h" : "v") + "\"";
    if (autoHideDelay_ >= 0) extra += " data-autohide=\"" + std::to_string(autoHideDelay_) + "\"";
  }
  openTag(out, "ul", extra);
  renderItems(out);
  out += "</ul>";
}

}  // namespace webui
