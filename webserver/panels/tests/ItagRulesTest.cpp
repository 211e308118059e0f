// The Zaredor-Udu screens' rules without widgets: the proposed fuzzy level, the options text,
// labels to tokens, the constant search's word test and the suggestion rows.
#include <webserver/panels/qmk_itag_rules.h>
#include <webserver/panels/qmk_suggestion_popup.h>

#include <core/client/varn_label_pattern.h>

#include <gtest/gtest.h>

namespace {

using qmk_itag_rules::SuggestionRow;

// The cases sit on both sides of the steps: 23 characters give 1 and 24 give 2. Five digits in ten
// characters give 0 and five in eleven give 1, a pair that changes both the length and the share
// of digits. Twenty-five digits still give 0, so length alone does not raise the level.
TEST(ItagRulesTest, TheFuzzyLevelFollowsLengthAndDigits) {
  struct Case {
    const char* label;
    int level;
  } cases[] = {
      {"12.345,67", 0},                  // only digits and separators
      {"1234567890123456789012345", 0},  // long, but numbers
      {"Total", 0},                      // 5 letters
      {"Nº de factura", 1},              // 13 characters (Nº is 3 bytes: 14)
      {"Fecha de vencimiento: a", 1},    // 23
      {"Fecha de vencimiento: ab", 2},   // 24
      {"ABCDE12345", 0},                 // 10 characters, 5 digits
      {"ABCDEF12345", 1},                // 11, 5 digits
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(qmk_itag_rules::ProposedFuzzyLevel(c.label), c.level) << c.label;
}

// The third argument adds "$INV_TOTALS" for "INVOICE_TOTALS" but not for "ES_Proveedor" or
// lower-case "totals"; "ALONE" appears only when the second is true.
TEST(ItagRulesTest, TheOptionsTextOfANewTag) {
  EXPECT_EQ(qmk_itag_rules::NewTagOptions(1, true, "INVOICE_TOTALS"), "fuz:1|ALONE|$INV_TOTALS");
  EXPECT_EQ(qmk_itag_rules::NewTagOptions(0, false, "ES_Proveedor"), "fuz:0");
  EXPECT_EQ(qmk_itag_rules::NewTagOptions(2, false, "totals"), "fuz:2");  // case-sensitive
  // Both start at -1, a value the text does not hold, so the checks pass only if ParseOptions
  // writes them. `flags` must receive neither the level nor "ALONE".
  int fuzzy = -1, alone = -1;
  std::vector<std::string> flags;
  varn_label_pattern::ParseOptions("fuz:3|ALONE|$INV_TOTALS", fuzzy, alone, flags);
  EXPECT_EQ(fuzzy, 3);
  EXPECT_EQ(alone, 1);
  EXPECT_EQ(flags, std::vector<std::string>{"$INV_TOTALS"});
}

TEST(ItagRulesTest, ALabelOfAKindBecomesItsToken) {
  // Acts as a session language in which just one label has a translation; other texts come back
  // unchanged.
  auto english = [](const std::string& text) {
    return text == "Código más cercano a la derecha" ? std::string("Nearest code to the right") : text;
  };
  EXPECT_EQ(qmk_itag_rules::TokenOfLabel("Nearest code to the right", english), "%RIGHTCODE%");
  EXPECT_EQ(qmk_itag_rules::TokenOfLabel("Expresión regular más cercana", english), "%NEARESTREGEXP%");
  // Labels are compared in their translated form, so the untranslated one no longer matches and
  // gives no token.
  EXPECT_EQ(qmk_itag_rules::TokenOfLabel("Código más cercano a la derecha", english), "");  // a constant now
  EXPECT_EQ(qmk_itag_rules::TokenOfLabel("ACME S.A.", english), "");
  EXPECT_EQ(qmk_itag_rules::ValueKinds().size(), 14u);
  EXPECT_TRUE(qmk_itag_rules::IsExpressionToken("%RIGHTREGEXP%"));
  EXPECT_FALSE(qmk_itag_rules::IsExpressionToken("%RIGHTCODE%"));
}

// The words may lie in different fields: for "acme b123" the first is in the pattern and the
// second begins the master key. Case is ignored for plain letters but not for accented ones, so
// "IBÉRICA" fails where "ibérica" passes. An empty search matches, while one of spaces alone does
// not.
TEST(ItagRulesTest, EveryTypedWordMustOccurInTheTag) {
  varn_label_pattern tag;
  tag.pattern = "Proveedor ACME";
  tag.value = "Acme Ibérica";
  tag.masterkey = "B12345678";
  struct Case {
    const char* search;
    bool found;
  } cases[] = {{"", true},        {"acme", true},    {"acme b123", true}, {"IBÉRICA", false},
               {"ibérica", true}, {"acme x", false}, {"   ", false},      {"acme  prov", true}};
  for (const Case& c : cases) EXPECT_EQ(qmk_itag_rules::FoundInTag(c.search, tag), c.found) << '"' << c.search << '"';
}

TEST(ItagRulesTest, CachedPairsListPrefixMatchesFirstAndAtMostTheLimit) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Cabra", "XAB"}, {"Abadía", "ABD"}, {"Lab", ""}, {"Otro", "ABO"}, {"Nada", "NA"}};
  // Starts as true so that the later false has to come from the call.
  bool more = true;
  std::vector<SuggestionRow> rows = qmk_itag_rules::CachedPairRows(pairs, "ab", false, 8, more);
  std::vector<std::string> texts;
  for (const SuggestionRow& row : rows) texts.push_back(row.text);
  // "Abadía" begins with "ab" by its value and "Otro" by its alias "ABO", so they lead; "Cabra"
  // and "Lab" only contain it. Each pair keeps its input order, "Nada" drops out, and an empty
  // alias leaves no brackets.
  EXPECT_EQ(texts, (std::vector<std::string>{"Abadía [ABD]", "Otro [ABO]", "Cabra [XAB]", "Lab"}));
  EXPECT_FALSE(more);
  // An empty search takes all five pairs, so a limit of 3 leaves some over and `more` turns true.
  rows = qmk_itag_rules::CachedPairRows(pairs, "", true, 3, more);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "XAB [Cabra]");
  EXPECT_EQ(rows[0].value, "Cabra");  // the value, alias first or not
  EXPECT_TRUE(more);
  EXPECT_EQ(qmk_itag_rules::DisplayText("Madrid", "MAD", false), "Madrid [MAD]");
  EXPECT_EQ(qmk_itag_rules::DisplayText("Madrid", "MAD", true), "MAD [Madrid]");
  EXPECT_EQ(qmk_itag_rules::DisplayText("Madrid", "", true), "Madrid");
}

TEST(ItagRulesTest, TheSuggestionMatcherHighlightsTheFirstOccurrence) {
  auto match = qmk_suggestion_popup::Matches("dri", "Madrid [MAD]");
  EXPECT_TRUE(match.visible);
  // Positions count from 0: in "Madrid" the "dri" begins at 2.
  EXPECT_EQ(match.start, 2u);
  EXPECT_EQ(match.length, 3u);
  EXPECT_EQ(match.beginTag, "<b><font color=\"red\" font=\"+1\">");
  EXPECT_FALSE(qmk_suggestion_popup::Matches("", "Madrid").visible);
  // The "..." row stays visible for an empty search, which hides ordinary rows.
  EXPECT_TRUE(qmk_suggestion_popup::Matches("", "...").visible);
  EXPECT_FALSE(qmk_suggestion_popup::Matches("xyz", "Madrid").visible);
  auto ampersand = qmk_suggestion_popup::Matches("a & b", "A & B [AB]");
  EXPECT_TRUE(ampersand.visible);
  // The row matches, but a length of 0 means nothing in it is highlighted.
  EXPECT_EQ(ampersand.length, 0u);
}

}  // namespace
