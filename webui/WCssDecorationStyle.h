#pragma once
// The inline look of one widget, as Wt's WCssDecorationStyle: cursor and colours.
// A change re-renders the widget that owns it.

#include "WColor.h"

#include <functional>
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

  std::string cssText() const;

private:
  std::function<void()> changed_;
  Cursor cursor_ = Cursor::Auto;
  WColor foreground_;
  WColor background_;
};

}  // namespace webui
