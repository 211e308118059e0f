/*
 * Judges a text only by whether it is empty and whether the field is mandatory, and picks the
 * message for a blank one.
 */
#include "WValidator.h"

#include "WLocalizedStrings.h"

namespace webui {

std::string WValidator::invalidBlankText() const {
  return blankText_.empty() ? localizedText("webui.WValidator.Blank", "This field cannot be empty") : blankText_;
}

bool WValidator::decideEmpty(const std::string& input, Result& result) const {
  if (!input.empty()) return false;
  result = mandatory_ ? Result(ValidationState::InvalidEmpty, invalidBlankText()) : Result(ValidationState::Valid);
  return true;
}

WValidator::Result WValidator::validate(const std::string& input) const {
  Result result;
  // The answer may be ignored: undecided input leaves result at its default, Valid.
  decideEmpty(input, result);
  return result;
}

}  // namespace webui
