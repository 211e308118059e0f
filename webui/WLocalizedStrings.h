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

}  // namespace webui
