/*
 * Checks text in stages: the empty case is left to decideEmpty(), then spaces and a plus sign are
 * stripped, the rest is parsed, and the number is compared with the bounds. The first stage that
 * fails decides the message.
 */
#include "WIntValidator.h"

#include "WLocalizedStrings.h"

#include <charconv>

namespace webui {

WValidator::Result WIntValidator::validate(const std::string& input) const {
  Result result;
  if (decideEmpty(input, result)) return result;
  std::size_t start = input.find_first_not_of(' ');
  std::size_t end = input.find_last_not_of(' ');
  std::string trimmed = start == std::string::npos ? std::string() : input.substr(start, end - start + 1);
  // std::from_chars does not accept a leading plus.
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.erase(trimmed.begin());
  // Wider than int, so 3000000000 still parses and gets the "at most" message instead of "not an
  // integer".
  long long value = 0;
  auto [last, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // Comparing last with the end rejects trailing characters, as in "12a".
  if (trimmed.empty() || error != std::errc() || last != trimmed.data() + trimmed.size())
    return {ValidationState::Invalid,
            notANumberText_.empty() ? localizedText("webui.WIntValidator.NotAnInteger", "Must be an integer number.")
                                    : notANumberText_};
  if (value < bottom_)
    return {ValidationState::Invalid,
            localizedText("webui.WIntValidator.TooSmall", "The number must be at least {1}", bottom_)};
  if (value > top_)
    return {ValidationState::Invalid,
            localizedText("webui.WIntValidator.TooLarge", "The number may be at most {1}", top_)};
  return {ValidationState::Valid};
}

}  // namespace webui
