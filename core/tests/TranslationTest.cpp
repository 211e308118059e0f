/*
 * Loads translation tables into a varn_client and checks what it returns for Spanish keys, which
 * serve both as lookup keys and as the fallback text. The language is set before the load because
 * it picks the JSON file, and the load's result tells a usable setup (1) from a bad table or name
 * (0). The last test sends filter labels through the same table to reach their condition codes and
 * back.
 */
#include <core/client/TranslationTable.h>
#include <core/client/varn_client.h>
#include <core/db/qmk_db.h>

#include <tests/support/TempFolder.h>

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

// An expected text equal to the key means the lookup falls back.
struct Lookup {
  std::string key;
  std::string expected;
};

void ExpectLookups(const varn_client& client, const std::vector<Lookup>& lookups) {
  for (const auto& lookup : lookups) {
    SCOPED_TRACE(lookup.key);
    EXPECT_EQ(client._loc(lookup.key), lookup.expected);
  }
}

}  // namespace

TEST(Translation, EnglishTableFromTheBuildTree) {
  varn_client client;
  client.set_UI_LANGUAGE("english");
  ASSERT_EQ(client.LoadTranslationTable("QMV", "spanish"), 1);
  // Keys match by exact case: "Aceptar" gives "OK", while "aceptar" is not found and comes back as
  // it is.
  ExpectLookups(client, {
                            {"Aceptar", "OK"},
                            {"Cancelar", "Cancel"},
                            {"Información", "Information"},
                            {"Varnex: Reseteado de contraseña", "Varnex: Password reset"},
                            {"Un texto que la tabla no tiene", "Un texto que la tabla no tiene"},
                            {"aceptar", "aceptar"},
                            {"", ""},
                        });
}

TEST(Translation, KeyLanguageAndLanguagesWithoutTableGiveTheKey) {
  // A language without a table still loads with 1, as does the key language in either spelling;
  // only the lookups show that nothing is translated.
  for (std::string language : {"spanish", "Spanish", "portuguese-br"}) {
    SCOPED_TRACE(language);
    varn_client client;
    client.set_UI_LANGUAGE(language);
    EXPECT_EQ(client.LoadTranslationTable("QMV", "spanish"), 1);
    ExpectLookups(client, {{"Aceptar", "Aceptar"}, {"Cancelar", "Cancelar"}});
  }
}

TEST(Translation, BadTablesAndNamesFailAndFallBackToTheKey) {
  TempFolder folder;
  folder.Write("broken.json", "{\"Aceptar\": \"OK\",");
  folder.Write("numbers.json", "{\"Aceptar\": 1}");
  folder.Write("list.json", "[\"Aceptar\"]");
  ScopedEnv env("VARN_TRANSLATIONS_DIR", folder.Path());
  ScopedEnv log("VARN_LOG_DIR", folder.Path());
  // The first three files exist but are cut short, hold a number as text, or are a list instead of
  // an object. The last two cases are about names: a missing file alone gives 1 in the test above,
  // so the 0 here points to the path in the language and to the table's name.
  struct Case {
    std::string table;
    std::string language;
  } cases[] = {{"QMV", "broken"}, {"QMV", "numbers"}, {"QMV", "list"}, {"QMV", "../english"}, {"OTHER", "english"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + " " + c.language);
    varn_client client;
    client.set_UI_LANGUAGE(c.language);
    EXPECT_EQ(client.LoadTranslationTable(c.table, "spanish"), 0);
    EXPECT_EQ(client._loc("Aceptar"), "Aceptar");
  }
}

TEST(Translation, EnvironmentNamesTheFolderAndChangedFilesAreReread) {
  TempFolder folder;
  std::string path = folder.Write("english.json", R"({"Aceptar": "Accept", "Vacío": ""})");
  ScopedEnv env("VARN_TRANSLATIONS_DIR", folder.Path());
  varn_client client;
  client.set_UI_LANGUAGE("english");
  ASSERT_EQ(client.LoadTranslationTable("QMV", "spanish"), 1);
  // An empty translation counts as none, so the key is shown instead of a blank.
  ExpectLookups(client, {{"Aceptar", "Accept"}, {"Vacío", "Vacío"}});

  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
  // The temporary stream closes at the end of this statement, so the new text is complete before
  // the file's time is set; writing later would change that time again.
  std::ofstream(path, std::ios::trunc) << R"({"Aceptar": "Okay"})";
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now());
  ASSERT_EQ(client.LoadTranslationTable("QMV", "spanish"), 1);
  ExpectLookups(client, {{"Aceptar", "Okay"}});
}

// The committed table: one text per Spanish key, none left empty.
TEST(Translation, CommittedEnglishTableIsComplete) {
  std::ifstream in(TranslationTable::Folder() + "/english.json");
  // With exceptions off, a missing or malformed file gives a discarded value, which the object
  // check below turns into a test failure.
  nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(table.is_object());
  EXPECT_FALSE(table.empty());
  for (const auto& [key, value] : table.items()) {
    SCOPED_TRACE(key);
    // This has to stop the test, since get<std::string>() throws on any other type.
    ASSERT_TRUE(value.is_string());
    EXPECT_FALSE(value.get<std::string>().empty());
  }
}

TEST(Translation, FilterConditionLabelsAndCodesPairInTheUsersLanguage) {
  struct Pair {
    std::string spanish, english, code;
  };
  const std::vector<Pair> pairs = {
      {"Sea igual a", "Equals", "="},
      {"Sea mayor o igual a", "Greater than or equal to", ">="},
      {"Sea menor o igual a", "Less than or equal to", "<="},
      {"Hoy", "Today", "TODAY"},
      {"Ayer", "Yesterday", "YESTERDAY"},
      {"Esta semana", "This week", "THISWEEK"},
      {"Semana anterior", "Previous week", "PREVIOUSWEEK"},
      {"Este mes", "This month", "THISMONTH"},
      {"Mes anterior", "Previous month", "PREVIOUSMONTH"},
      {"Empiece por", "Starts with", "STARTSWITH"},
      {"Contenga", "Contains", "LIKE"},
      {"Sea nulo", "Is null", "ISNULL"},
      {"No sea nulo", "Is not null", "ISNOTNULL"},
  };
  for (const std::string language : {"spanish", "english"}) {
    varn_client client;
    client.set_UI_LANGUAGE(language);
    ASSERT_EQ(client.LoadTranslationTable("QMV", "spanish"), 1);
    for (const Pair& pair : pairs) {
      const std::string& label = language == "spanish" ? pair.spanish : pair.english;
      SCOPED_TRACE(language + ": " + label);
      // The conversion overwrites its argument, so it works on a copy: "Greater than or equal to"
      // becomes ">=", and the way back must give the same label.
      std::string text = label;
      EXPECT_EQ(qmk_db::text_to_condition(client, text), 1);
      EXPECT_EQ(text, pair.code);
      std::string shown;
      EXPECT_EQ(qmk_db::condition_to_text(client, pair.code, shown), 1);
      EXPECT_EQ(shown, label);
    }
    // A label of the other language, an unknown code and an empty text are not converted.
    std::string other = language == "spanish" ? "Today" : "Hoy";
    // A result of 0 leaves the text as it was.
    EXPECT_EQ(qmk_db::text_to_condition(client, other), 0);
    EXPECT_EQ(other, language == "spanish" ? "Today" : "Hoy");
    std::string shown;
    // An unknown code also gives 0, yet the output still receives the code, so there is something
    // to show.
    EXPECT_EQ(qmk_db::condition_to_text(client, "BETWEEN", shown), 0);
    EXPECT_EQ(shown, "BETWEEN");
    std::string empty;
    EXPECT_EQ(qmk_db::text_to_condition(client, empty), 0);
  }
}
