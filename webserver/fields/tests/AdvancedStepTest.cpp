/*
 * Checks the helpers behind the advanced-field dialog: turning line choices into codes and back,
 * and validating preset names and building their folders. The translation function is passed in,
 * so both languages are tested without a session.
 */
#include <webserver/fields/qmk_dlg_advfld_loadsave.h>
#include <webserver/fields/qmk_dlg_advfld_step.h>

#include <core/client/varn_client.h>
#include <gtest/gtest.h>

namespace {

// Same stands for an untranslated session; English translates a single text, enough to show that
// matching follows the translation.
std::string Same(const std::string& text) { return text; }
std::string English(const std::string& text) { return text == "Última línea" ? "Last line" : text; }

TEST(AdvancedStepTest, SourceLineTextAndCode) {
  // A leading number counts even with spaces before it or words behind it, so "  7 lines" gives 7;
  // text that is neither a number nor a known choice gives 0.
  struct Case {
    const char* text;
    int line;
  } cases[] = {{"3", 3},
               {"-2", -2},
               {"  7 lines", 7},
               {"Primera línea", kAdvLineFirst},
               {"Última línea", kAdvLineLast},
               {"Todo el texto", kAdvLineAll},
               {"Líneas intermedias", kAdvLineIntermediate},
               {"Indique línea (negativo empieza desde el final)", 0},
               {"nada", 0},
               {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(AdvLineCode(c.text, Same), c.line) << c.text;
  EXPECT_EQ(AdvLineCode("Last line", English), kAdvLineLast);
  EXPECT_EQ(AdvLineCode("Última línea", English), 0);  // compared as the session translates it
  EXPECT_EQ(AdvLineText(kAdvLineLast, English), "Last line");
  EXPECT_EQ(AdvLineText(kAdvLineIntermediate, Same), "Líneas intermedias");
  EXPECT_EQ(AdvLineText(-4, Same), "-4");
  EXPECT_EQ(AdvLineChoices(Same).size(), 5u);
}

TEST(AdvancedStepTest, PresetNamesAndFolder) {
  // A single dot inside a name is accepted, but ".." is refused wherever it stands.
  for (const char* bad : {"", "a/b", "a\\b", "..", "../x", "x.."}) EXPECT_EQ(IsPresetName(bad), 0) << bad;
  for (const char* good : {"direcciones", "Plantilla 2", "a.b"}) EXPECT_EQ(IsPresetName(good), 1) << good;
  varn_client client;
  const std::string base = client.CheckPathVars("%program_data_dir%", 0) + "/AdvFieldsPresets/";
  EXPECT_EQ(AdvFieldPresetFolder(client, "Facturas", "Importe"), base + "Facturas/Importe");
  // An edited field name (or job folder) stays one folder below the preset tree.
  EXPECT_EQ(AdvFieldPresetFolder(client, "..", "../../etc"), base + "%2E%2E/..%2F..%2Fetc");
}

}  // namespace
