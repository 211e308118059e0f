#pragma once
// The font a painter writes text with, as Wt's WFont: a generic family with an optional
// specific name, a size and a weight.

#include "WLength.h"

#include <string>

namespace webui {

enum class FontFamily { Default, Serif, SansSerif, Cursive, Fantasy, Monospace };
enum class FontWeight { Normal, Bold };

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
  WLength size() const { return size_; }
  void setWeight(FontWeight weight) { weight_ = weight; }
  FontWeight weight() const { return weight_; }

  // The CSS font shorthand, e.g. "bold 12px 'Liberation Sans', sans-serif".
  std::string cssText() const {
    static const char* generic[] = {"sans-serif", "serif", "sans-serif", "cursive", "fantasy", "monospace"};
    std::string text = weight_ == FontWeight::Bold ? "bold " : "";
    text += (size_.isAuto() ? WLength(16) : size_).cssText() + " ";
    if (!specific_.empty()) text += specific_ + ", ";
    return text + generic[static_cast<int>(family_)];
  }

private:
  FontFamily family_ = FontFamily::Default;
  std::string specific_;
  WLength size_;
  FontWeight weight_ = FontWeight::Normal;
};

}  // namespace webui
