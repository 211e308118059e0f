#include "WCssDecorationStyle.h"

namespace webui {

void WCssDecorationStyle::setCursor(Cursor cursor) {
  cursor_ = cursor;
  changed_();
}

void WCssDecorationStyle::setForegroundColor(const WColor& color) {
  foreground_ = color;
  changed_();
}

void WCssDecorationStyle::setBackgroundColor(const WColor& color) {
  background_ = color;
  changed_();
}

std::string WCssDecorationStyle::cssText() const {
  static const char* cursors[] = {"", "default", "crosshair", "pointer", "move", "wait", "text", "help"};
  std::string css;
  if (cursor_ != Cursor::Auto) css += std::string("cursor:") + cursors[static_cast<int>(cursor_)] + ";";
  if (!foreground_.isDefault()) css += "color:" + foreground_.cssText() + ";";
  if (!background_.isDefault()) css += "background-color:" + background_.cssText() + ";";
  return css;
}

}  // namespace webui
