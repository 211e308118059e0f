#pragma once
// Accepts a text whose length (in characters, not bytes) lies in a range, as Wt's
// WLengthValidator. A minimum above zero makes the field mandatory.

#include "WValidator.h"

#include <limits>

namespace webui {

class WLengthValidator : public WValidator {
 public:
  WLengthValidator() = default;
  WLengthValidator(int minLength, int maxLength);

  void setMinimumLength(int length) { minimum_ = length; }
  void setMaximumLength(int length) { maximum_ = length; }
  int minimumLength() const { return minimum_; }
  int maximumLength() const { return maximum_; }
  void setInvalidTooShortText(const std::string& text) { tooShortText_ = text; }
  void setInvalidTooLongText(const std::string& text) { tooLongText_ = text; }

  Result validate(const std::string& input) const override;

 private:
  int minimum_ = 0;
  int maximum_ = std::numeric_limits<int>::max();
  std::string tooShortText_;
  std::string tooLongText_;
};

}  // namespace webui
