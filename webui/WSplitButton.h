#pragma once
// A button with a drop-down part, as Wt's WSplitButton: an action button and a
// drop-down button that opens the menu; drawn as one Bootstrap button group.

#include "WWidget.h"

#include <memory>

namespace webui {

class WPopupMenu;
class WPushButton;

class WSplitButton : public WWidget {
 public:
  explicit WSplitButton(const std::string& label = {});

  WPushButton* actionButton() const { return action_; }
  WPushButton* dropDownButton() const { return dropDown_; }
  // Replaces (and deletes) the menu there was.
  void setMenu(std::unique_ptr<WPopupMenu> menu);
  WPopupMenu* menu() const;

  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "btn-group webui-split"; }

 private:
  WPushButton* action_;
  WPushButton* dropDown_;
};

}  // namespace webui
