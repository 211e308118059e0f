/*
 * Checks the length of a text, counted in UTF-8 characters, against a range with both ends
 * included. The inherited decideEmpty gets the first say; only if it leaves the case open are the
 * minimum and then the maximum tested. A failure carries the text set by the program or, when that
 * is empty, the localized default with the limit filled in.
 */
#include "WLengthValidator.h"

#include "WLocalizedStrings.h"

namespace webui {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts once.
int utf8Length(const std::string& text) {
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

WLengthValidator::WLengthValidator(int minLength, int maxLength)
    : WValidator(minLength > 0), minimum_(minLength), maximum_(maxLength) {}

WValidator::Result WLengthValidator::validate(const std::string& input) const {
  Result result;
  if (decideEmpty(input, result)) return result;
  int length = utf8Length(input);
  if (length < minimum_)
    return {ValidationState::Invalid, tooShortText_.empty()
                                          ? localizedText("webui.WLengthValidator.TooShort",
                                                          "The input must be at least {1} characters", minimum_)
                                          : tooShortText_};
  if (length > maximum_)
    return {ValidationState::Invalid, tooLongText_.empty()
                                          ? localizedText("webui.WLengthValidator.TooLong",
                                                          "The input must be no more than {1} characters", maximum_)
                                          : tooLongText_};
  return {ValidationState::Valid};
}

}  // namespace webui
