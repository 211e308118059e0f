/*
 * Checks values that need no session: the decimal sign chosen for a locale, the order of the OCR
 * languages, and which parameter names count as secret.
 */
#include <webserver/session/qmk_env_view_app.h>
#include "qmk_cloud_welcome.h"

#include <gtest/gtest.h>

namespace {

// de-CH beside de-DE shows the region overriding the language, and fr_FR covers the underscore
// form.
TEST(qmk_cloud_welcome, DecimalPointOfTheBrowserLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"es-ES", ","}, {"es-MX", "."}, {"en-US", "."}, {"en", "."}, {"de-DE", ","},
      {"de-CH", "."}, {"fr_FR", ","}, {"ja-JP", "."}, {"", "."},
  };
  for (const auto& [locale, point] : cases) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(qmk_cloud_welcome::DecimalPointOfLocale(locale), point);
  }
}

TEST(qmk_cloud_welcome, OcrDialogListsItsLanguagesInOrder) {
  const auto& languages = qmk_cloud_welcome::OcrLanguages();
  ASSERT_EQ(languages.size(), 26u);
  EXPECT_EQ(languages.front(), "English");
  EXPECT_EQ(languages[9], "Catalan");
  EXPECT_EQ(languages.back(), "Bulgarian");
}

// Letter case must not matter, as DB_Password shows, while user names such as dts_user are not
// counted as secret.
TEST(qmk_env_view_app, NamesOfSecretsAreMasked) {
  for (const char* name : {"dts_password", "DB_Password", "pwd", "api_token", "client_secret"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(qmk_env_view_app::IsSecretName(name));
  }
  for (const char* name : {"dts_user", "station_admin_smtp_User", "lang", "qmv_sqlinstance"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(qmk_env_view_app::IsSecretName(name));
  }
}

}  // namespace
