#pragma once
// A colour, as Wt's WColor: the default colour (nothing set), red, green, blue and alpha
// components, or a CSS name; CSS colour text ("#f80", "#ff8800", "rgb(…)", "rgba(…)")
// and the basic CSS names are read into components.

#include <string>

namespace webui {

enum class StandardColor {
  White,
  Black,
  Red,
  DarkRed,
  Green,
  DarkGreen,
  Blue,
  DarkBlue,
  Cyan,
  DarkCyan,
  Magenta,
  DarkMagenta,
  Yellow,
  DarkYellow,
  Gray,
  DarkGray,
  LightGray,
  Transparent
};

class WColor {
 public:
  WColor() = default;           // the default colour: nothing is set
  WColor(StandardColor color);  // NOLINT: as Wt
  WColor(int red, int green, int blue, int alpha = 255);
  // Components stay -1 for a name the kit does not know; it is used as given.
  explicit WColor(const std::string& name);

  bool isDefault() const { return default_; }
  int red() const { return red_; }
  int green() const { return green_; }
  int blue() const { return blue_; }
  int alpha() const { return alpha_; }
  // "rgb(r,g,b)", or "rgba(r,g,b,a)" with a from 0 to 1 when translucent and withAlpha;
  // a name the kit does not know as given; nothing for the default colour.
  std::string cssText(bool withAlpha = true) const;

  bool operator==(const WColor& other) const = default;

 private:
  void setRgb(int red, int green, int blue, int alpha);
  bool readHex(const std::string& text);
  bool readFunction(const std::string& text);
  bool readName(const std::string& text);

  bool default_ = true;
  int red_ = 0;
  int green_ = 0;
  int blue_ = 0;
  int alpha_ = 255;
  std::string name_;  // only when the name was not read into components
};

}  // namespace webui
