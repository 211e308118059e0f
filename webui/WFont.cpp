/*
 * Normalizes a font's weight and writes out the size and weight that were set as CSS declarations.
 */
#include "WFont.h"

#include <algorithm>

namespace webui {

void WFont::setWeight(FontWeight weight, int value) {
  weightSet_ = true;
  weight_ = weight;
  // CSS knows the hundreds only.
  weightValue_ = std::clamp((value + 50) / 100 * 100, 100, 900);
}

std::string WFont::cssText() const {
  static const char* weights[] = {"normal", "bold", "bolder", "lighter"};
  std::string css;
  if (!size_.isAuto()) css += "font-size:" + size_.cssText() + ";";
  if (weightSet_)
    css += "font-weight:" +
           (weight_ == FontWeight::Value ? std::to_string(weightValue_) : std::string(weights[static_cast<int>(weight_)])) + ";";
  return css;
}

}  // namespace webui
