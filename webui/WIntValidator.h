/*
 * Holds the bounds and the optional error text that validate() reads on each call, so a change
 * applies from the next validation.
 */
#pragma once
// Accepts a whole number within a range, as Wt's WIntValidator.

#include "WValidator.h"

#include <limits>

namespace webui {

class WIntValidator : public WValidator {
 public:
  WIntValidator() = default;
  WIntValidator(int bottom, int top) : bottom_(bottom), top_(top) {}

  void setBottom(int bottom) { bottom_ = bottom; }
  void setTop(int top) { top_ = top; }
  int bottom() const { return bottom_; }
  int top() const { return top_; }
  void setInvalidNotANumberText(const std::string& text) { notANumberText_ = text; }

  Result validate(const std::string& input) const override;

 private:
  // By default the whole int range is accepted. Both bounds are inclusive, and with bottom above
  // top no number passes.
  int bottom_ = std::numeric_limits<int>::min();
  int top_ = std::numeric_limits<int>::max();
  std::string notANumberText_;
};

}  // namespace webui
