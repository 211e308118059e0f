#include "WFont.h"

#include <algorithm>

namespace webui {

void WFont::setWeight(FontWeight weight, int value) {
  weightSet_ = true;
  weight_ = weight;
  // CSS knows the hundreds only.
  weightValue_ = std::clamp((value + 50) / 100 * 100, 100, 900);
}

std::string WFont::weightText() const {
  static const char* weights[] = {"normal", "bold", "bolder", "lighter"};
  return weight_ == FontWeight::Value ? std::to_string(weightValue_) : weights[static_cast<int>(weight_)];
}

std::string WFont::cssText(bool combined) const {
  if (combined) {
    static const char* generic[] = {"sans-serif", "serif", "sans-serif", "cursive", "fantasy", "monospace"};
    std::string text = weightSet_ && weight_ != FontWeight::Normal ? weightText() + " " : "";
    text += (size_.isAuto() ? WLength(16) : size_).cssText() + " ";
    if (!specific_.empty()) text += specific_ + ", ";
    return text + generic[static_cast<int>(family_)];
  }
  std::string css;
  if (!size_.isAuto()) css += "font-size:" + size_.cssText() + ";";
  if (weightSet_) css += "font-weight:" + weightText() + ";";
  return css;
}

}  // namespace webui
