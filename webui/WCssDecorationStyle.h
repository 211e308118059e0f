#pragma once
// The inline look of one widget, as Wt's WCssDecorationStyle: cursor, colours, borders
// and font. A change re-renders the widget that owns it.

#include "WBorder.h"
#include "WColor.h"
#include "WFlags.h"
#include "WFont.h"

#include <functional>
#include <optional>
#include <string>

namespace webui {

enum class Cursor { Auto, Arrow, Cross, PointingHand, OpenHand, Wait, IBeam, WhatsThis };

class WCssDecorationStyle {
 public:
  explicit WCssDecorationStyle(std::function<void()> changed) : changed_(std::move(changed)) {}

  void setCursor(Cursor cursor);
  Cursor cursor() const { return cursor_; }
  void setForegroundColor(const WColor& color);
  const WColor& foregroundColor() const { return foreground_; }
  void setBackgroundColor(const WColor& color);
  const WColor& backgroundColor() const { return background_; }
  void setBorder(const WBorder& border, WFlags<Side> sides = AllSides);
  WBorder border(Side side = Side::Top) const;
  void setFont(const WFont& font);
  const WFont& font() const { return font_; }

  std::string cssText() const;

 private:
  std::string bordersCss() const;

  std::function<void()> changed_;
  Cursor cursor_ = Cursor::Auto;
  WColor foreground_;
  WColor background_;
  std::optional<WBorder> borders_[4];  // top, bottom, left, right; unset: the style sheet's
  WFont font_;
};

}  // namespace webui
