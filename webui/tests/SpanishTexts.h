#pragma once
// A Spanish translation of the kit's own texts, as an application gives one: the test
// application uses it in a Spanish browser's session, the unit tests in a Spanish locale.

#include <webui/WLocalizedStrings.h>

namespace webui {

class SpanishTexts : public WLocalizedStrings {
 public:
  std::optional<std::string> resolveKey(const std::string& key) override;
};

}  // namespace webui
