/*
 * Collects the look of one widget and writes it as inline CSS. Each setter stores its value and
 * then calls the owner's callback, which must therefore be set, since calling an empty
 * std::function throws. cssText builds the text anew on each call and leaves out what was never
 * set.
 */
#include "WCssDecorationStyle.h"

#include <algorithm>
#include <iterator>

namespace webui {

void WCssDecorationStyle::setCursor(Cursor cursor) {
  cursor_ = cursor;
  // A leftover image would win over the plain cursor in cssText.
  cursorImage_.clear();
  changed_();
}

void WCssDecorationStyle::setCursor(const std::string& cursorImage, Cursor fallback) {
  cursor_ = fallback;
  cursorImage_ = cursorImage;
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

namespace {

// An address inside a quoted CSS url(): quotes, backslashes and line ends escaped.
std::string cssUrlText(const std::string& url) {
  std::string text;
  for (char c : url) {
    if (c == '"' || c == '\\') text += '\\';
    if (c == '\n' || c == '\r') {
      // The CSS escape for a line feed; the space ends it, so that a following letter or digit is
      // not read as part of the code.
      text += "\\a ";
      continue;
    }
    text += c;
  }
  return text;
}

// Gives the slot in borders_; the name table in bordersCss follows the same order.
int sideIndex(Side side) {
  switch (side) {
    case Side::Top:
      return 0;
    case Side::Bottom:
      return 1;
    case Side::Left:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

void WCssDecorationStyle::setBorder(const WBorder& border, WFlags<Side> sides) {
  for (Side side : {Side::Top, Side::Bottom, Side::Left, Side::Right})
    if (sides.test(side)) borders_[sideIndex(side)] = border;
  changed_();
}

// One declaration when the four sides agree, else one per side that was set.
std::string WCssDecorationStyle::bordersCss() const {
  static const char* names[] = {"border-top", "border-bottom", "border-left", "border-right"};
  // The first test keeps four unset sides, which are also equal, from being written as a border.
  if (borders_[0] &&
      std::all_of(std::begin(borders_), std::end(borders_), [this](const auto& b) { return b == borders_[0]; }))
    return "border:" + borders_[0]->cssText() + ";";
  std::string css;
  for (int i = 0; i < 4; ++i)
    if (borders_[i]) css += std::string(names[i]) + ":" + borders_[i]->cssText() + ";";
  return css;
}

// A side that was never set yields a default WBorder.
WBorder WCssDecorationStyle::border(Side side) const { return borders_[sideIndex(side)].value_or(WBorder()); }

void WCssDecorationStyle::setFont(const WFont& font) {
  font_ = font;
  changed_();
}

std::string WCssDecorationStyle::cssText() const {
  // In the order of Cursor, so OpenHand gives "move". Auto's entry is empty, as it normally writes
  // no declaration.
  static const char* cursors[] = {"", "default", "crosshair", "pointer", "move", "wait", "text", "help"};
  std::string css;
  if (!cursorImage_.empty())
    css += "cursor:url(\"" + cssUrlText(cursorImage_) + "\")," +
           (cursor_ == Cursor::Auto ? "auto" : cursors[static_cast<int>(cursor_)]) + ";";
  else if (cursor_ != Cursor::Auto)
    css += std::string("cursor:") + cursors[static_cast<int>(cursor_)] + ";";
  if (!foreground_.isDefault()) css += "color:" + foreground_.cssText() + ";";
  if (!background_.isDefault()) css += "background-color:" + background_.cssText() + ";";
  css += bordersCss();
  css += font_.cssText(false);
  return css;
}

}  // namespace webui
