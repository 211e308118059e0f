/*
 * Implements one menu entry: its state, its reaction to clicks and its HTML. The constructors for
 * ordinary items connect clicked() to handleClick, which toggles a drop-down sub-menu or passes
 * the click to the parent menu's activate. Markup and sub-menu behaviour depend on whether the
 * parent is a popup, so fitSubMenu runs both when a sub-menu is set and when the item is inserted
 * into a menu.
 */
#include "WMenuItem.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "WPopupMenu.h"

namespace webui {

WMenuItem::WMenuItem(const std::string& text) : text_(text) {
  clicked().connect([this] { handleClick(); });
}

WMenuItem::WMenuItem(const std::string& iconPath, const std::string& text) : text_(text), icon_(iconPath) {
  clicked().connect([this] { handleClick(); });
}

// Connects no click handler, so a separator is never activated by a click.
WMenuItem::WMenuItem(SeparatorTag) : separator_(true) {}

WMenuItem::~WMenuItem() = default;

void WMenuItem::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  repaint();
}

void WMenuItem::setIcon(const std::string& path) {
  if (icon_ == path) return;
  icon_ = path;
  repaint();
}

void WMenuItem::setLink(const WLink& link) {
  link_ = link;
  repaint();
}

void WMenuItem::setCheckable(bool checkable) {
  if (checkable_ == checkable) return;
  checkable_ = checkable;
  repaint();
}

void WMenuItem::setChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  repaint();
}

void WMenuItem::setMenu(std::unique_ptr<WMenu> menu) {
  // The old sub-menu leaves first; childReleased clears menu_ on the way, before the new one is
  // adopted.
  if (menu_) release(menu_);
  menu_ = menu ? static_cast<WMenu*>(adopt(std::move(menu))) : nullptr;
  fitSubMenu();
  repaint();
}

void WMenuItem::childReleased(WWidget* child) {
  if (child == menu_) menu_ = nullptr;
  WContainerWidget::childReleased(child);
}

// A popup under a popup's item opens on hover; under a navigation item it drops down
// when the item is clicked.
void WMenuItem::fitSubMenu() {
  // The cast gives null for no sub-menu and for a plain WMenu, and both are left alone.
  auto* popup = dynamic_cast<WPopupMenu*>(menu_);
  if (popup) popup->becomeSubMenu(parentMenu_ && parentMenu_->isPopup());
}

void WMenuItem::handleClick() {
  // An item outside a menu ignores clicks, since there is no menu to select it in.
  if (separator_ || !parentMenu_) return;
  if (menu_) {
    auto* popup = dynamic_cast<WPopupMenu*>(menu_);
    // A plain sub-menu has nothing to toggle, and one inside a popup opens on hover. An item with
    // a sub-menu thus never gets as far as activate, so clicking it neither selects it nor emits
    // triggered().
    if (!popup || parentMenu_->isPopup()) return;
    if (popup->isHidden())
      popup->popup(this);
    else
      popup->hide();
    return;
  }
  // The check flips before activate, so slots of itemSelected() and triggered() see the new state.
  if (checkable_) setChecked(!checked_);
  parentMenu_->activate(this);
}

std::string WMenuItem::themeClasses() const {
  bool inPopup = parentMenu_ && parentMenu_->isPopup();
  if (separator_) return "webui-menu-separator";
  if (inPopup) return menu_ ? "webui-menu-item webui-has-submenu" : "webui-menu-item";
  return menu_ ? "nav-item dropdown" : "nav-item";
}

void WMenuItem::render(std::string& out) const {
  bool inPopup = parentMenu_ && parentMenu_->isPopup();
  if (separator_) {
    openTag(out, "li", " role=\"separator\"");
    if (inPopup) out += "<hr class=\"dropdown-divider\">";
    out += "</li>";
    return;
  }
  openTag(out, "li", " role=\"none\" data-menuitem=\"1\"");
  renderEntry(out, inPopup);
  // The sub-menu is written inside this item's li, after the entry, which makes it a nested list.
  if (menu_) menu_->render(out);
  out += "</li>";
}

void WMenuItem::renderEntry(std::string& out, bool inPopup) const {
  std::string classes = inPopup ? "dropdown-item" : "nav-link";
  // WMenu::select sets selected_ in popups too, but only navigation items show it.
  if (selected_ && !inPopup) classes += " active";
  if (!isEnabled()) classes += " disabled";
  if (menu_) classes += inPopup ? " webui-submenu-toggle" : " dropdown-toggle";
  out += "<a class=\"" + classes + "\" role=\"menuitem\"";
  if (!link_.isNull()) {
    // An internal path needs the application to turn it into a bookmark URL; without one, url()
    // yields the bare path.
    std::string url =
        link_.type() == LinkType::InternalPath && app() ? app()->bookmarkUrl(link_.internalPath()) : link_.url();
    out += " href=\"" + escapeHtml(url) + "\"";
  }
  if (!isEnabled()) out += " aria-disabled=\"true\"";
  if (menu_) out += " aria-haspopup=\"true\"";
  out += '>';
  // An unchecked item still gets an empty span, so the mark's element exists in both states.
  if (checkable_)
    out += checked_ ? "<span class=\"webui-check\">&#10003;</span>" : "<span class=\"webui-check\"></span>";
  if (!icon_.empty()) out += "<img class=\"webui-menu-icon\" src=\"" + escapeHtml(icon_) + "\" alt=\"\">";
  out += "<span class=\"webui-menu-text\">";
  appendEscaped(out, text_);
  out += "</span></a>";
}

}  // namespace webui
