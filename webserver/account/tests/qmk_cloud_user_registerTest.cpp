/*
 * Pins two parts of the registration form: which check reports first when several would fail, and
 * how the language list maps between entries and language names. Both tests call static functions
 * with plain values, so no session is set up.
 */
#include "qmk_cloud_user_register.h"

#include <gtest/gtest.h>

namespace {

using Field = qmk_cloud_user_register::Field;

bool AnyAddressWithAt(const std::string& address) { return address.find('@') != std::string::npos; }

TEST(qmk_cloud_user_register, FormChecksStopAtTheFirstFailureInOrder) {
  struct Case {
    const char* name;
    qmk_cloud_user_register::FormValues values;
    bool taken;
    const char* message;
    Field field;
  };
  // Rows that also break later rules are what prove the order. The taken row has an empty password
  // and unaccepted terms as well, yet the name must be refused. The "five characters" row repeats
  // its password and accepts the terms, so only the length can fail.
  const Case cases[] = {
      {"name and address empty", {"", "", "", "", false}, false, "Nombre de usuario es obligatorio", Field::user},
      {"address empty", {"ana", "", "", "", false}, false, "Correo electrónico es obligatorio", Field::email},
      {"address malformed", {"ana", "ana", "", "", false}, false, "Correo electrónico no válido", Field::email},
      {"taken before the password rules",
       {"ana", "a@x.test", "", "", false},
       true,
       "Nombre de usuario o correo electrónico ya registrados",
       Field::user},
      {"five characters",
       {"ana", "a@x.test", "12345", "12345", true},
       false,
       "Clave de acceso demasiado corta",
       Field::password},
      {"letter case differs",
       {"ana", "a@x.test", "Secret", "secret", true},
       false,
       "Clave de acceso no coincide",
       Field::password},
      {"terms not accepted",
       {"ana", "a@x.test", "123456", "123456", false},
       false,
       "Debe aceptar las condiciones de uso para continuar",
       Field::none},
      {"six characters pass", {"ana", "a@x.test", "123456", "123456", true}, false, "", Field::none},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    int asked = 0;
    const auto refusal = qmk_cloud_user_register::CheckForm(item.values, &AnyAddressWithAt, [&] {
      ++asked;
      return item.taken;
    });
    EXPECT_EQ(refusal.message, item.message);
    EXPECT_EQ(refusal.field, item.field);
    // The lookup may run once at most; a row that fails on an earlier check need not ask at all.
    EXPECT_LE(asked, 1);
  }
}

// The two directions are not inverse: "portuguese" and a null pointer both give entry 1, which
// reads back as "english".
TEST(qmk_cloud_user_register, LanguageListFollowsTheCookieAndStoresTheSessionLanguages) {
  const std::string spanish = "spanish", english = "english", other = "portuguese";
  EXPECT_EQ(qmk_cloud_user_register::EntryOfLanguage(&spanish), 0);
  EXPECT_EQ(qmk_cloud_user_register::EntryOfLanguage(&english), 1);
  EXPECT_EQ(qmk_cloud_user_register::EntryOfLanguage(&other), 1);
  EXPECT_EQ(qmk_cloud_user_register::EntryOfLanguage(nullptr), 1);
  EXPECT_EQ(qmk_cloud_user_register::LanguageOfEntry(0), "spanish");
  EXPECT_EQ(qmk_cloud_user_register::LanguageOfEntry(1), "english");
}

}  // namespace
