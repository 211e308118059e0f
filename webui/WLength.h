#pragma once
// A CSS length as Wt's WLength: automatic (value -1), or a value with a unit (pixels by
// default), also read from CSS text such as "380", "70%", "1.5em" or "2pc".

#include <string>

namespace webui {

// Wt's units, in Wt's order; also spelled WLength::Unit.
enum class LengthUnit { FontEm, FontEx, Pixel, Inch, Centimeter, Millimeter, Point, Pica, Percentage };

class WLength {
 public:
  using Unit = LengthUnit;

  WLength() = default;                                                                          // auto
  WLength(double value, Unit unit = Unit::Pixel) : auto_(false), value_(value), unit_(unit) {}  // NOLINT: as Wt
  // Whole numbers too, so that WLength(0) is not taken for a null text.
  WLength(int value, Unit unit = Unit::Pixel) : WLength(static_cast<double>(value), unit) {}  // NOLINT: as Wt
  // A number with an optional unit ("px", "%", "em", "ex", "pt", "pc", "in", "cm", "mm"); a
  // bare number is pixels, and text that is no length gives auto.
  explicit WLength(const std::string& css);
  explicit WLength(const char* css) : WLength(std::string(css ? css : "")) {}
  static WLength Auto() { return WLength(); }

  bool isAuto() const { return auto_; }
  double value() const { return value_; }
  Unit unit() const { return unit_; }
  std::string cssText() const;
  // The approximate length in pixels for a font of fontSize pixels (a percentage counts
  // against the font size); 0 when automatic.
  double toPixels(double fontSize = 16.0) const;

 private:
  bool auto_ = true;
  double value_ = -1;
  Unit unit_ = Unit::Pixel;
};

}  // namespace webui
