#pragma once
// A font, as Wt's WFont: the size and the weight that widgets set; what is left unset
// comes from the style sheet.

#include "WLength.h"

#include <string>

namespace webui {

enum class FontWeight { Normal, Bold, Bolder, Lighter, Value };

class WFont {
public:
  void setSize(const WLength& size) { size_ = size; }
  const WLength& size() const { return size_; }
  // With FontWeight::Value, value is the CSS weight (100 to 900, in hundreds).
  void setWeight(FontWeight weight, int value = 400);
  FontWeight weight() const { return weight_; }
  int weightValue() const { return weightValue_; }
  // The declarations for a style attribute; empty when nothing is set.
  std::string cssText() const;

private:
  WLength size_;
  bool weightSet_ = false;
  FontWeight weight_ = FontWeight::Normal;
  int weightValue_ = 400;
};

}  // namespace webui
