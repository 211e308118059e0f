#pragma once
// A font, as Wt's WFont: a generic family with optional specific names, a size and a
// weight. What is left unset comes from the style sheet.

#include "WLength.h"

#include <string>

namespace webui {

enum class FontFamily { Default, Serif, SansSerif, Cursive, Fantasy, Monospace };
enum class FontWeight { Normal, Bold, Bolder, Lighter, Value };

class WFont {
 public:
  WFont() = default;
  explicit WFont(FontFamily family) : family_(family) {}

  void setFamily(FontFamily family, const std::string& specificFamilies = {}) {
    family_ = family;
    specific_ = specificFamilies;
  }
  FontFamily family() const { return family_; }
  const std::string& specificFamilies() const { return specific_; }
  void setSize(const WLength& size) { size_ = size; }
  const WLength& size() const { return size_; }
  // With FontWeight::Value, value is the CSS weight (100 to 900, in hundreds).
  void setWeight(FontWeight weight, int value = 400);
  FontWeight weight() const { return weight_; }
  int weightValue() const { return weightValue_; }

  // Combined: the CSS font shorthand ("bold 12px 'Liberation Sans', sans-serif", as a canvas
  // takes it). Otherwise the declarations of what is set, for a style attribute ("" when
  // nothing is).
  std::string cssText(bool combined = true) const;

 private:
  std::string weightText() const;

  FontFamily family_ = FontFamily::Default;
  std::string specific_;
  WLength size_;
  bool weightSet_ = false;
  FontWeight weight_ = FontWeight::Normal;
  int weightValue_ = 400;
};

}  // namespace webui
