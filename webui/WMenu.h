#pragma once
// A list of items, as Wt's WMenu: a navigation menu (Bootstrap nav) whose click selects an
// item and emits itemSelected(); the base of WPopupMenu. Items, separators included, are
// owned by the menu, in order.

#include "Signal.h"
#include "WInteractWidget.h"

#include <memory>
#include <vector>

namespace webui {

class WMenuItem;
class WStackedWidget;

class WMenu : public WInteractWidget {
 public:
  WMenu() = default;
  explicit WMenu(WStackedWidget* contentsStack) : contentsStack_(contentsStack) {}

  WMenuItem* addItem(const std::string& text);
  WMenuItem* addItem(const std::string& iconPath, const std::string& text);
  WMenuItem* addItem(std::unique_ptr<WMenuItem> item);
  WMenuItem* insertItem(int index, std::unique_ptr<WMenuItem> item);
  WMenuItem* addMenu(const std::string& text, std::unique_ptr<WMenu> menu);
  WMenuItem* addMenu(const std::string& iconPath, const std::string& text, std::unique_ptr<WMenu> menu);
  WMenuItem* addSeparator();
  std::unique_ptr<WMenuItem> removeItem(WMenuItem* item);

  int count() const { return static_cast<int>(items_.size()); }
  WMenuItem* itemAt(int index) const;
  int indexOf(const WMenuItem* item) const;
  const std::vector<WMenuItem*>& items() const { return items_; }

  // Makes the item current and emits itemSelected, as a click does.
  void select(int index);
  void select(WMenuItem* item);
  int currentIndex() const { return indexOf(current_); }
  WMenuItem* currentItem() const { return current_; }
  WStackedWidget* contentsStack() const { return contentsStack_; }
  Signal<WMenuItem*>& itemSelected() { return itemSelected_; }

  virtual bool isPopup() const { return false; }
  void render(std::string& out) const override;

 protected:
  friend class WMenuItem;
  // A click on an item that has no sub-menu to open.
  virtual void activate(WMenuItem* item);
  void renderItems(std::string& out) const;
  std::string themeClasses() const override { return "nav"; }
  void childReleased(WWidget* child) override;

 private:
  WStackedWidget* contentsStack_ = nullptr;
  std::vector<WMenuItem*> items_;
  WMenuItem* current_ = nullptr;
  Signal<WMenuItem*> itemSelected_;
};

}  // namespace webui
