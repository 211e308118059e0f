/*
 * Keeps an ordered list of items and tracks the current one. The items are owned as child widgets,
 * and items_ holds plain pointers to them in the same order. Additions go through insertItem and
 * removals through release, with childReleased dropping the pointers. A click ends in activate,
 * which selects the item and then emits its triggered signal.
 */
#include "WMenu.h"

#include "WMenuItem.h"

#include <algorithm>

namespace webui {

WMenuItem* WMenu::addItem(const std::string& text) { return addItem(std::make_unique<WMenuItem>(text)); }

WMenuItem* WMenu::addItem(const std::string& iconPath, const std::string& text) {
  return addItem(std::make_unique<WMenuItem>(iconPath, text));
}

WMenuItem* WMenu::addItem(std::unique_ptr<WMenuItem> item) { return insertItem(count(), std::move(item)); }

WMenuItem* WMenu::insertItem(int index, std::unique_ptr<WMenuItem> item) {
  if (!item) return nullptr;
  // Out-of-range positions are pulled in: with 3 items, -1 inserts at the front and 10 appends.
  index = std::clamp(index, 0, count());
  WMenuItem* raw = item.get();
  // Items are the menu's only children, so child and item positions agree.
  adopt(std::move(item), static_cast<std::size_t>(index));
  items_.insert(items_.begin() + index, raw);
  raw->parentMenu_ = this;
  // Needs parentMenu_ set first, since the kind of parent decides how the sub-menu opens. For
  // addMenu, which attaches the sub-menu before the item has a parent, this call settles it.
  raw->fitSubMenu();
  repaint();
  return raw;
}

WMenuItem* WMenu::addMenu(const std::string& text, std::unique_ptr<WMenu> menu) {
  return addMenu({}, text, std::move(menu));
}

WMenuItem* WMenu::addMenu(const std::string& iconPath, const std::string& text, std::unique_ptr<WMenu> menu) {
  auto item = std::make_unique<WMenuItem>(iconPath, text);
  item->setMenu(std::move(menu));
  return addItem(std::move(item));
}

WMenuItem* WMenu::addSeparator() {
  // std::make_unique cannot reach this private constructor; WMenu can, as a friend.
  return addItem(std::unique_ptr<WMenuItem>(new WMenuItem(WMenuItem::SeparatorTag{})));
}

std::unique_ptr<WMenuItem> WMenu::removeItem(WMenuItem* item) {
  std::unique_ptr<WWidget> owned = release(item);
  if (!owned) return nullptr;
  item->parentMenu_ = nullptr;
  // The cast holds because children enter the menu only as WMenuItem, through insertItem.
  return std::unique_ptr<WMenuItem>(static_cast<WMenuItem*>(owned.release()));
}

void WMenu::childReleased(WWidget* child) {
  std::erase(items_, child);
  // Without this, current_ would point at an item the menu no longer owns.
  if (current_ == child) current_ = nullptr;
}

WMenuItem* WMenu::itemAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

int WMenu::indexOf(const WMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void WMenu::select(int index) { select(itemAt(index)); }

void WMenu::select(WMenuItem* item) {
  // Null, separators and items of other menus are ignored; an index out of range arrives here as
  // null.
  if (!item || item->isSeparator() || indexOf(item) < 0) return;
  if (current_ != item) {
    if (current_) {
      current_->selected_ = false;
      current_->repaint();
    }
    current_ = item;
    item->selected_ = true;
    item->repaint();
  }
  // Emitted even if the item was already current, so a repeated click signals again.
  itemSelected_.emit(item);
}

void WMenu::activate(WMenuItem* item) {
  select(item);
  item->triggered().emit(item);
}

void WMenu::render(std::string& out) const {
  openTag(out, "ul");
  renderItems(out);
  out += "</ul>";
}

void WMenu::renderItems(std::string& out) const {
  for (const WMenuItem* item : items_) item->render(out);
}

}  // namespace webui
