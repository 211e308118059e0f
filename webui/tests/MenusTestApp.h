#pragma once
// The application that the menu, key and scroll browser tests drive: a popup menu with a
// checkable entry and a sub-menu, a navigation bar whose user menu drops down, a menu
// opened from a modal dialog, a split button, a navigation menu over a stacked widget,
// radio buttons in a group, global accelerator keys next to a line edit, and a scroll area.

#include <webui/WApplication.h>

#include <memory>

namespace webui {

class WButtonGroup;
class WPopupMenu;
class WText;

class MenusTestApp : public WApplication {
 public:
  explicit MenusTestApp(const WEnvironment& environment);
  ~MenusTestApp() override;
  static std::unique_ptr<WApplication> create(const WEnvironment& environment);

 private:
  void buildPopup();
  void buildNavigationBar();
  void buildDialogMenu();
  void buildSplitButton();
  void buildStack();
  void buildRadios();
  void buildKeys();
  void buildScrollArea();
  void report(const std::string& text);

  WText* report_ = nullptr;
  std::unique_ptr<WPopupMenu> popup_;
  std::unique_ptr<WButtonGroup> group_;
  int hidden_ = 0;
};

}  // namespace webui
