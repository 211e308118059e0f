/*
 * Looks up translated texts in the running application, falling back to the caller's text.
 */
#include "WLocalizedStrings.h"

#include "WApplication.h"
#include "WString.h"

namespace webui {

std::string localizedText(const std::string& key, const std::string& fallback) {
  WApplication* app = WApplication::instance();
  if (!app || !app->localizedStrings()) return fallback;
  return app->localizedStrings()->resolveKey(key).value_or(fallback);
}

std::string localizedText(const std::string& key, const std::string& fallback, long long number) {
  // The number is filled in after the lookup, so translation and fallback may both contain "{1}".
  return WString(localizedText(key, fallback)).arg(number).toUTF8();
}

}  // namespace webui
