#pragma once
// A message box, as Wt's WMessageBox: an icon, a text and standard buttons in a modal
// dialog. The static show() blocks the calling handler and returns the button pressed
// (None when the session ended first).

#include "WDialog.h"

#include <vector>

namespace webui {

enum class Icon { None, Information, Warning, Critical, Question };

enum class StandardButton : unsigned {
  None = 0,
  Ok = 1,
  Yes = 2,
  No = 4,
  Abort = 8,
  Retry = 16,
  Ignore = 32,
  YesAll = 64,
  NoAll = 128,
  Cancel = 256
};

constexpr StandardButton operator|(StandardButton a, StandardButton b) {
  return static_cast<StandardButton>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasButton(StandardButton set, StandardButton button) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(button)) != 0;
}

class WMessageBox : public WDialog {
 public:
  WMessageBox(const std::string& caption, const std::string& text, Icon icon, StandardButton buttons);

  void setText(const std::string& text);
  std::string text() const;
  void setIcon(Icon icon);
  Icon icon() const { return icon_; }
  void setStandardButtons(StandardButton buttons);
  WPushButton* addButton(const std::string& text, StandardButton result);
  WPushButton* button(StandardButton which) const;
  StandardButton buttonResult() const { return buttonResult_; }
  Signal<StandardButton>& buttonClicked() { return buttonClicked_; }

  using WDialog::show;
  static StandardButton show(const std::string& caption, const std::string& text, StandardButton buttons);

 private:
  WText* iconView_;
  WText* text_;
  Icon icon_ = Icon::None;
  StandardButton buttonResult_ = StandardButton::None;
  std::vector<std::pair<StandardButton, WPushButton*>> buttons_;
  Signal<StandardButton> buttonClicked_;
};

}  // namespace webui
