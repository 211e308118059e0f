#pragma once
// The data-entry form's icons, colours and widget decorations, shared by its rows, groups
// and binding so that every part draws the same way.

#include <webui/WColor.h>
#include <webui/WCssDecorationStyle.h>

namespace webui {
class WWidget;
}

class varn_inputform_look {
 public:
  static constexpr const char* kArrowDown = "<img src='qmv/icons_o/16x16/navigate_down2.png'/>";
  static constexpr const char* kArrowRight = "<img src='qmv/icons_o/16x16/navigate_right2.png'/>";
  static constexpr const char* kConfirmIcon = "<img src='qmv/icons_o/16x16/add.png'/>";
  static constexpr const char* kFastLoadIcon = "<img src='qmv/icons_o/16x16/media_rewind.png'/>";
  static constexpr const char* kDefaultSourceIcon = "<img src='qmv/icons_o/csm16x16/DEF.png'/>";

  static webui::WColor LockedBackground() { return webui::WColor(225, 225, 225); }
  static webui::WColor White() { return webui::WColor(255, 255, 255); }

  static void SetBorder(webui::WWidget& widget, const webui::WColor& color);
  static void SetBackground(webui::WWidget& widget, const webui::WColor& color);
  static void SetCursor(webui::WWidget& widget, webui::Cursor cursor);
  static void SetBold(webui::WWidget& widget);
};
