/*
 * Works out the first day of the week from the locale's name and finds the locale of the running
 * session.
 */
#include "WLocale.h"

#include "WApplication.h"

#include <cctype>

namespace webui {
namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int WLocale::firstDayOfWeek() const {
  constexpr int kMonday = 1, kSunday = 7;
  std::size_t separator = name_.find_first_of("-_");
  std::string language = upper(name_.substr(0, separator));
  if (separator == std::string::npos) return language == "EN" ? kSunday : kMonday;
  // A region outweighs the language: "en_us" and "es-US" give 7, "en-GB" gives 1. Case does not
  // matter.
  std::string region = upper(name_.substr(separator + 1, 2));
  return region == "US" || region == "CA" ? kSunday : kMonday;
}

WLocale WLocale::currentLocale() {
  const WApplication* application = WApplication::instance();
  return application ? application->locale() : WLocale();
}

}  // namespace webui
