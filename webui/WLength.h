#pragma once
// A CSS length as Wt's WLength: automatic, or a value with a unit (pixels by default).

#include <string>

namespace webui {

class WLength {
public:
  enum class Unit { Pixel, Percentage, FontEm };

  WLength() = default;  // auto
  WLength(double value, Unit unit = Unit::Pixel) : auto_(false), value_(value), unit_(unit) {}  // NOLINT: as Wt
  static WLength Auto() { return WLength(); }

  bool isAuto() const { return auto_; }
  double value() const { return value_; }
  Unit unit() const { return unit_; }
  // Pixels, with fontSize pixels to the em; automatic and percentage lengths give 0.
  double toPixels(double fontSize = 16) const {
    if (auto_ || unit_ == Unit::Percentage) return 0;
    return unit_ == Unit::FontEm ? value_ * fontSize : value_;
  }
  std::string cssText() const {
    if (auto_) return "auto";
    std::string number = std::to_string(value_);
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    switch (unit_) {
      case Unit::Percentage: return number + "%";
      case Unit::FontEm: return number + "em";
      default: return number + "px";
    }
  }

private:
  bool auto_ = true;
  double value_ = 0;
  Unit unit_ = Unit::Pixel;
};

}  // namespace webui
