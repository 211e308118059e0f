/*
 * Converts lengths between CSS text, a value with a unit, and approximate pixels. One table of
 * units serves all of this: the constructor looks up a suffix in it, cssText goes from unit to
 * suffix, and toPixels takes the factor from it. The relative units carry factor 0 there, so
 * toPixels has to deal with them before it reaches the table.
 */
#include "WLength.h"

#include <cctype>
#include <charconv>

namespace webui {
namespace {

struct UnitName {
  const char* suffix;
  WLength::Unit unit;
  double pixels;  // per unit, at a 16 px font for the font-relative ones
};

// CSS's absolute units at 96 pixels per inch.
const UnitName kUnits[] = {
    {"px", WLength::Unit::Pixel, 1.0},
    {"%", WLength::Unit::Percentage, 0.0},
    {"em", WLength::Unit::FontEm, 0.0},
    {"ex", WLength::Unit::FontEx, 0.0},
    {"pt", WLength::Unit::Point, 96.0 / 72.0},
    {"pc", WLength::Unit::Pica, 96.0 / 6.0},
    {"in", WLength::Unit::Inch, 96.0},
    {"cm", WLength::Unit::Centimeter, 96.0 / 2.54},
    {"mm", WLength::Unit::Millimeter, 96.0 / 25.4},
};

std::string trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

}  // namespace

// The members keep their automatic defaults unless both number and suffix are recognised, so ""
// and "12 foo" stay auto. For " 1.5 em " the number stops after 1.5 and the rest is trimmed again
// to match "em"; the match is case-sensitive.
WLength::WLength(const std::string& css) {
  std::string text = trimmed(css);
  double number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return;
  std::string suffix = trimmed(text.substr(static_cast<std::size_t>(end - text.data())));
  if (suffix.empty()) suffix = "px";
  for (const UnitName& name : kUnits) {
    if (suffix != name.suffix) continue;
    auto_ = false;
    value_ = number;
    unit_ = name.unit;
    return;
  }
}

std::string WLength::cssText() const {
  if (auto_) return "auto";
  std::string number = std::to_string(value_);
  // std::to_string writes six decimals: 1.5 arrives as "1.500000" and becomes "1.5", while 380
  // becomes "380." and then loses the point. The point also stops the erasing, so the zero of 380
  // survives.
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  for (const UnitName& name : kUnits)
    if (name.unit == unit_) return number + name.suffix;
  return number + "px";
}

double WLength::toPixels(double fontSize) const {
  if (auto_) return 0;
  switch (unit_) {
    case Unit::FontEm:
      return value_ * fontSize;
    case Unit::FontEx:
      // An ex counts as half an em: 2ex at a 16 px font is 16 pixels.
      return value_ * fontSize / 2;
    case Unit::Percentage:
      return value_ * fontSize / 100;
    default:
      break;
  }
  for (const UnitName& name : kUnits)
    if (name.unit == unit_) return value_ * name.pixels;
  return value_;
}

}  // namespace webui
