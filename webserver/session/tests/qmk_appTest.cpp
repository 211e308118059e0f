/*
 * Checks the language rules as tables of cases on static functions, so no session is needed: which
 * UI language a new session takes, which locale goes with it and which entry of the login list is
 * selected. The trace in each loop names the case that failed.
 */
#include "qmk_app.h"
#include "qmk_login.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SessionLanguage, CookieFirstThenTheBrowserLocale) {
  const struct {
    std::optional<std::string> cookie;
    const char* locale;
    const char* expected;
  } cases[] = {
      {std::nullopt, "es-ES", "spanish"},
      {std::nullopt, "es-MX", "spanish"},
      // Only "es-" counts: a bare "es" is English.
      {std::nullopt, "es", "english"},
      {std::nullopt, "en-US", "english"},
      {std::nullopt, "", "english"},
      {std::string(""), "es-ES", "english"},
      {std::string("spanish"), "en-GB", "spanish"},
      // Any other cookie value is the language as it stands.
      {std::string("portuguese-br"), "es-ES", "portuguese-br"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cookie ? "cookie '" + *c.cookie + "'" : "no cookie") + ", locale " + c.locale);
    // Null means that there is no cookie, and then the browser's locale decides; with the cookie
    // "spanish" the locale "en-GB" has no say.
    const std::string* cookie = c.cookie ? &*c.cookie : nullptr;
    EXPECT_EQ(qmk_app::LanguageFromBrowser(cookie, c.locale), c.expected);
  }
}

// The kit's locale (dates, the calendar's first day) follows the UI language, keeping the
// browser's region when the browser speaks it.
TEST(SessionLanguage, TheKitsLocaleIsTheBrowsersWhenOfTheLanguageElseTheBareLanguage) {
  // A common beginning is not enough: "est" starts with "es" but is not kept. Both "-" and "_" end
  // the language part, and "portuguese-br" gets "en" even from a "pt-BR" browser.
  const struct {
    const char* language;
    const char* browser;
    const char* expected;
  } cases[] = {
      {"spanish", "es-ES", "es-ES"},    {"spanish", "es-MX", "es-MX"}, {"spanish", "es", "es"},
      {"spanish", "en-US", "es"},       {"spanish", "", "es"},         {"spanish", "est", "es"},
      {"english", "en-GB", "en-GB"},    {"english", "en_US", "en_US"}, {"english", "es-ES", "en"},
      {"portuguese-br", "pt-BR", "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ", browser " + c.browser);
    EXPECT_EQ(qmk_app::LocaleOfLanguage(c.language, c.browser), c.expected);
  }
}

TEST(SessionLanguage, TheLoginListSelectsTheStoredNameWithoutRegardToCase) {
  // Fails when a language is added to the list or dropped from it.
  ASSERT_EQ(qmk_login::Languages().size(), 12u);
  const struct {
    const char* stored;
    const char* selected;
  } cases[] = {
      {"spanish", "Spanish"},
      {"english", "English"},
      {"chinese-hans", "Chinese-Hans"},
      {"chinese-hant", "Chinese-Hant"},
      {"portuguese-br", "Portuguese-br"},
      {"BULGARIAN", "Bulgarian"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const int index = qmk_login::LanguageIndex(c.stored);
    // Has to stop the test on a negative value, since the index is used as a subscript next.
    ASSERT_GE(index, 0);
    EXPECT_EQ(qmk_login::Languages()[index], c.selected);
  }
  EXPECT_EQ(qmk_login::LanguageIndex("klingon"), -1);
}

}  // namespace
