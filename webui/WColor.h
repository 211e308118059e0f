#pragma once
// A colour, as Wt's WColor: one of the standard colours, an RGB(A) value, or a CSS name.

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
  explicit WColor(const std::string& cssName) : css_(cssName) {}

  bool isDefault() const { return css_.empty(); }
  const std::string& cssText() const { return css_; }

 private:
  std::string css_;
};

}  // namespace webui
