#pragma once
// One entry of a WMenu or WPopupMenu, as Wt's WMenuItem: text, icon, link, a check mark
// when checkable, a separator, or a sub-menu. A click selects it in its menu and emits
// triggered(); clicked() reaches the slots connected to it as well.

#include "Signal.h"
#include "WContainerWidget.h"
#include "WLink.h"

#include <memory>

namespace webui {

class WMenu;

class WMenuItem : public WContainerWidget {
 public:
  explicit WMenuItem(const std::string& text);
  WMenuItem(const std::string& iconPath, const std::string& text);
  ~WMenuItem() override;

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setIcon(const std::string& path);
  const std::string& icon() const { return icon_; }
  void setLink(const WLink& link);
  const WLink& link() const { return link_; }
  void setCheckable(bool checkable);
  bool isCheckable() const { return checkable_; }
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }
  bool isSeparator() const { return separator_; }
  void setData(void* data) { data_ = data; }
  void* data() const { return data_; }

  // The sub-menu the item opens (a WPopupMenu drops down from a navigation item and opens
  // to the side in a popup menu).
  void setMenu(std::unique_ptr<WMenu> menu);
  WMenu* menu() const { return menu_; }
  // The menu the item is in.
  WMenu* parentMenu() const { return parentMenu_; }
  Signal<WMenuItem*>& triggered() { return triggered_; }

  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override;
  void childReleased(WWidget* child) override;

 private:
  friend class WMenu;
  struct SeparatorTag {};
  explicit WMenuItem(SeparatorTag);

  void handleClick();
  void fitSubMenu();
  void renderEntry(std::string& out, bool inPopup) const;

  std::string text_;
  std::string icon_;
  WLink link_;
  bool checkable_ = false;
  bool checked_ = false;
  bool separator_ = false;
  bool selected_ = false;  // the current item of a navigation menu
  void* data_ = nullptr;
  WMenu* menu_ = nullptr;
  WMenu* parentMenu_ = nullptr;
  Signal<WMenuItem*> triggered_;
};

}  // namespace webui
