// The master-key panel's rules that need no browser: the negative formats' stored index and
// box item, the recognition reasons, the switch's reading of its stored value and the type
// search's filter.
#include <webserver/panels/qmk_master_field.h>
#include <webserver/panels/qmk_master_panel.h>
#include <webserver/panels/qmk_master_settings.h>
#include <webserver/panels/qmk_search_type.h>

#include <gtest/gtest.h>

namespace {

// Item 0 means no format, so a stored index n belongs to item n + 1: "3" gives 4. Indexes outside
// 0 to 5 fall back to item 0, while "abc" is read as 0 and gives item 1.
TEST(MasterPanelRules, NegativeFormatIndexAndItem) {
  ASSERT_EQ(qmk_master_settings::NegativeFormats().size(), 6u);
  EXPECT_EQ(qmk_master_settings::NegativeFormats()[3], "Número entre paréntesis (599)");
  struct Case {
    const char* stored;
    int item;
  } cases[] = {{"", 0}, {"0", 1}, {"3", 4}, {"5", 6}, {"abc", 1}, {"6", 0}, {"-1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(qmk_master_settings::NegativeItemOfValue(c.stored), c.item);
  }
  EXPECT_EQ(qmk_master_settings::NegativeValueOfItem(0), "");
  // Checks both directions for each of the six formats, so a shift in just one of them is caught.
  for (int item = 1; item <= 6; ++item) {
    const std::string value = qmk_master_settings::NegativeValueOfItem(item);
    EXPECT_EQ(value, std::to_string(item - 1));
    EXPECT_EQ(qmk_master_settings::NegativeItemOfValue(value), item) << "round trip";
  }
}

// The whole text has to match a known code: "33" gives no reason although "3" does. Unknown, empty
// and non-numeric values give an empty text.
TEST(MasterPanelRules, RecognitionReasons) {
  struct Case {
    const char* forced;
    const char* reason;
  } cases[] = {{"0", "Tipo fijado por IDR"},
               {"1", "Tipo fijado por defecto"},
               {"2", "Tipo fijado por regla"},
               {"3", "Tipo fijado por trigger"},
               {"4", "Tipo fijado por usuario"},
               {"5", "Forzado a un tipo existente"},
               {"7", ""},
               {"", ""},
               {"33", ""},
               {"x", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forced);
    EXPECT_EQ(qmk_master_panel::RecognitionReason(c.forced), c.reason);
  }
}

// The stored text is judged as a number: any non-zero value disables reading, even "-1", while
// "00", "abc" and empty text count as zero.
TEST(MasterPanelRules, ReadingSwitchAndTypeFilter) {
  for (const char* enabled : {"", "0", "abc", "00"})
    EXPECT_FALSE(qmk_master_field::ReadingDisabled(enabled)) << enabled;
  for (const char* disabled : {"1", "2", "-1"}) EXPECT_TRUE(qmk_master_field::ReadingDisabled(disabled)) << disabled;
  // The filter drops both kinds of quote and lowers the case, but keeps spaces and digits.
  EXPECT_EQ(qmk_search_type::CleanFilter("O'Neil"), "oneil");
  EXPECT_EQ(qmk_search_type::CleanFilter("\"Fac\""), "fac");
  EXPECT_EQ(qmk_search_type::CleanFilter("FAC 12"), "fac 12");
}

}  // namespace
