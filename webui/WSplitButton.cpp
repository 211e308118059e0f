/*
 * Builds a group of two child buttons, one for the action and one for the menu, and hands the menu
 * calls to the second.
 */
#include "WSplitButton.h"

#include "WLocalizedStrings.h"
#include "WPopupMenu.h"
#include "WPushButton.h"

namespace webui {

WSplitButton::WSplitButton(const std::string& label)
    : action_(static_cast<WPushButton*>(adopt(std::make_unique<WPushButton>(label)))),
      dropDown_(static_cast<WPushButton*>(adopt(std::make_unique<WPushButton>()))) {
  dropDown_->setStyleClass("dropdown-toggle-split");
  // The drop-down button is made without text, so screen readers need this label.
  dropDown_->setAttributeValue("aria-label", localizedText("webui.WSplitButton.Menu", "menu"));
  setInline(true);
}

void WSplitButton::setMenu(std::unique_ptr<WPopupMenu> menu) { dropDown_->setMenu(std::move(menu)); }

WPopupMenu* WSplitButton::menu() const { return dropDown_->menu(); }

void WSplitButton::render(std::string& out) const {
  openTag(out, "div", " role=\"group\"");
  action_->render(out);
  dropDown_->render(out);
  out += "</div>";
}

}  // namespace webui
