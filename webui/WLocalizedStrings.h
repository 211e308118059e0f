#pragma once
// The source of translated texts for ${tr:key} in templates, as Wt's WLocalizedStrings.

#include <optional>
#include <string>

namespace webui {

class WLocalizedStrings {
 public:
  virtual ~WLocalizedStrings() = default;
  virtual std::optional<std::string> resolveKey(const std::string& key) = 0;
};

// The text of `key` in the current application's localized strings, or `fallback` when
// there is no application, no strings or no such key. The kit's own texts (message-box
// buttons, the dialog's close button, the calendar, validator messages) come through here
// under keys of their own, "webui.<class>.<name>", with English as the fallback.
std::string localizedText(const std::string& key, const std::string& fallback);
// The same with "{1}" in the text filled by the number.
std::string localizedText(const std::string& key, const std::string& fallback, long long number);

}  // namespace webui
