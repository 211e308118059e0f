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
  // A cursor image (an address the browser loads; it reads the image by its content, so a
  // PNG under a ".cur" name serves) with a standard cursor for when it does not load. An
  // empty image leaves the fallback alone.
  void setCursor(const std::string& cursorImage, Cursor fallback = Cursor::Arrow);
  Cursor cursor() const { return cursor_; }
  const std::string& cursorImage() const { return cursorImage_; }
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
  std::string cursorImage_;
  WColor foreground_;
  WColor background_;
  std::optional<WBorder> borders_[4];  // top, bottom, left, right; unset: the style sheet's
  WFont font_;
};

}  // namespace webui
