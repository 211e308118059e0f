/*
 * Compiles the pattern once when it is set and then tests each input against it.
 */
#include "WRegExpValidator.h"

#include "WLocalizedStrings.h"

namespace webui {

WRegExpValidator::WRegExpValidator(const std::string& pattern) { setRegExp(pattern); }

void WRegExpValidator::setRegExp(const std::string& pattern) {
  pattern_ = pattern;
  regex_ = std::regex(pattern, std::regex::ECMAScript);  // throws std::regex_error on a bad pattern
}

WValidator::Result WRegExpValidator::validate(const std::string& input) const {
  Result result;
  // Empty input is offered to decideEmpty first, and the pattern is tried when that leaves it
  // undecided.
  if (decideEmpty(input, result)) return result;
  // An empty pattern accepts every text that gets here; otherwise "[a-z]+" rejects "ab1", as the
  // match must cover it all.
  if (!pattern_.empty() && !std::regex_match(input, regex_))
    return {ValidationState::Invalid,
            noMatchText_.empty() ? localizedText("webui.WRegExpValidator.Invalid", "Invalid input") : noMatchText_};
  return {ValidationState::Valid};
}

}  // namespace webui
