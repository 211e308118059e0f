#pragma once
// Accepts a text that the whole regular expression (ECMAScript syntax) matches, as Wt's
// WRegExpValidator.

#include "WValidator.h"

#include <regex>

namespace webui {

class WRegExpValidator : public WValidator {
 public:
  WRegExpValidator() = default;
  explicit WRegExpValidator(const std::string& pattern);

  void setRegExp(const std::string& pattern);
  const std::string& regExpPattern() const { return pattern_; }
  void setInvalidNoMatchText(const std::string& text) { noMatchText_ = text; }

  Result validate(const std::string& input) const override;

 private:
  std::string pattern_;
  std::regex regex_;
  std::string noMatchText_;
};

}  // namespace webui
