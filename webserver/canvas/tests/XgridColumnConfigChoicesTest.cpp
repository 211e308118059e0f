// The capture-table column configuration's types and choices, as shown and as stored.

#include <webserver/canvas/XgridColumnConfigChoices.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Spanish(const std::string& text) { return text; }
// Two translated keys are enough to tell matching by the shown text from matching by the Spanish
// key.
std::string English(const std::string& text) {
  if (text == "Si") return "Yes";
  if (text == "Importe") return "Amount";
  return text;
}

}  // namespace

// The list offers seven types, yet "balance" and "nominalcode" also map both ways, so a column
// already stored with one of them keeps its type although the user cannot pick it from the list.
TEST(XgridColumnConfigChoices, TypesMapBothWays) {
  using namespace xgrid_column_config;
  EXPECT_EQ(TypeItems(Spanish), (std::vector<std::string>{"Alfanumérico", "Numérico", "Importe", "Fecha", "Lista",
                                                          "Página", "Personalizado"}));
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {{"string", "Alfanumérico"},
               {"amount", "Importe"},
               {"page", "Página"},
               {"custom", "Personalizado"},
               {"balance", "Balance"},
               {"nominalcode", "Código cuenta"},
               {"unknown", ""},
               {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(TypeText(c.key, Spanish), c.text);
    // Both "unknown" and "" show an empty text, which cannot lead back to its key, so the way back
    // is checked only for types that have a text.
    if (*c.text) {
      EXPECT_EQ(TypeKey(c.text, Spanish), c.key);
    }
  }
  EXPECT_EQ(TypeKey("<default>", Spanish), "") << "the override choice is sent as it is";
  EXPECT_EQ(TypeKey("Amount", English), "amount");
  EXPECT_EQ(TypeKey("Importe", English), "") << "an untranslated text names no type";
}

// A flag that is neither "1" nor "0" shows as "Si" for the column's own setting but as "<default>"
// for an override. On the way back the override keeps "<default>" as it is, whereas the column's
// own flag becomes "0".
TEST(XgridColumnConfigChoices, CarriageReturnAndReadOnlyChoices) {
  using namespace xgrid_column_config;
  struct Case {
    const char* flag;
    const char* own;       // the column's own choice shows
    const char* override;  // an override answer shows
  } shown[] = {{"1", "Si", "Si"}, {"0", "No", "No"}, {"", "Si", "<default>"}, {"x", "Si", "<default>"}};
  for (const Case& c : shown) {
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(CarriageReturnText(c.flag, Spanish), c.own);
    EXPECT_EQ(CarriageReturnOverrideText(c.flag, Spanish), c.override);
  }
  struct Back {
    const char* text;
    const char* own;
    const char* override;
  } stored[] = {{"Si", "1", "1"}, {"No", "0", "0"}, {"<default>", "0", "<default>"}};
  for (const Back& c : stored) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CarriageReturnFlag(c.text, Spanish), c.own);
    EXPECT_EQ(CarriageReturnOverrideFlag(c.text, Spanish), c.override);
  }
  EXPECT_EQ(CarriageReturnFlag("Yes", English), "1");
  EXPECT_EQ(ReadOnlyFlag("Si", "0", Spanish), "1");
  EXPECT_EQ(ReadOnlyFlag("No", "1", Spanish), "0");
  // With no choice made, the stored flag stays; in the two lines above, the chosen text wins over
  // the opposite stored flag.
  EXPECT_EQ(ReadOnlyFlag("", "1", Spanish), "1");
  ASSERT_EQ(Functions().size(), 24u);
  EXPECT_EQ(Functions().front(), "Do nothing");
  EXPECT_EQ(Functions().back(), "Copy_Line(ColumnName,Line number 1|2|-1|-2...)");
}
