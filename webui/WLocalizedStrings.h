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
// buttons, the dialog's close button) come through here under Wt's keys.
std::string localizedText(const std::string& key, const std::string& fallback);

}  // namespace webui
