#include "WLocalizedStrings.h"

#include "WApplication.h"

namespace webui {

std::string localizedText(const std::string& key, const std::string& fallback) {
  WApplication* app = WApplication::instance();
  if (!app || !app->localizedStrings()) return fallback;
  return app->localizedStrings()->resolveKey(key).value_or(fallback);
}

}  // namespace webui
