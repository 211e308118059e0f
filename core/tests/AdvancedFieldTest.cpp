/*
 * Tests how step lists pick text out of a field's value, how they survive XML, and how station
 * variables are filled from a given time. AdvFieldSourceText selects lines by code; execute
 * applies the steps to a value and reports status, field and value for them, and fromXML and toXML
 * carry the steps along with content they do not interpret. A varn_client made in place is enough,
 * with no batch passed in.
 */
#include "batch/varn_advanced_field.h"
#include "batch/varn_item.h"
#include "client/StationVariables.h"
#include "client/varn_client.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

advfld_search_funtion Step(int type, int line, const std::string& target, int only_if_empty = 0) {
  advfld_search_funtion step;
  step.type = type;
  step.line = line;
  step.target_field = target;
  step.only_if_empty = only_if_empty;
  return step;
}

TEST(AdvancedFieldTest, SourceLinesByCode) {
  // Four lines with mixed endings: CRLF and LF both separate, and joined results use LF alone.
  // Positive codes count from 1 at the top and negative ones from the bottom, so 3 and -2 give the
  // same line, while 5 and -5 fall outside and give empty text.
  const std::string text = "ACME S.L.\r\nCalle Mayor 5\nPol. Ind. Norte\n28001 Madrid";
  struct Case {
    int line;
    const char* expected;
  } cases[] = {
      {kAdvLineFirst, "ACME S.L."},
      {kAdvLineLast, "28001 Madrid"},
      {kAdvLineAll, "ACME S.L.\nCalle Mayor 5\nPol. Ind. Norte\n28001 Madrid"},
      {kAdvLineIntermediate, "Calle Mayor 5\nPol. Ind. Norte"},
      {1, "ACME S.L."},
      {3, "Pol. Ind. Norte"},
      {-1, "28001 Madrid"},
      {-2, "Pol. Ind. Norte"},
      {5, ""},
      {-5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AdvFieldSourceText(text, c.line), c.expected) << c.line;
  EXPECT_EQ(AdvFieldSourceText("one\ntwo", kAdvLineIntermediate), "");
  EXPECT_EQ(AdvFieldSourceText("", kAdvLineLast), "");
}

TEST(AdvancedFieldTest, ExecuteSendsLinesAndWords) {
  varn_client client;
  varn_item document(nullptr, 1, "doc");
  document.set_FieldValue("CITY", "Sevilla");
  varn_advanced_field list(client);
  list.steps = {Step(kAdvStepLine, 2, "STREET"),
                Step(kAdvStepFirstWord, kAdvLineLast, "ZIP"),
                Step(kAdvStepLastWord, kAdvLineLast, "CITY", 1),
                Step(kAdvStepLastWord, kAdvLineLast, "TOWN", 1),
                Step(kAdvStepLine, 9, "MISSING"),
                Step(3, kAdvLineFirst, "UNKNOWN")};
  std::string value = "ACME S.L.\nCalle Mayor 5\n28001 Madrid";
  std::vector<advfld_search_results> results;
  // The return value counts the results with status 1: STREET, ZIP and TOWN. CITY is skipped
  // because the document holds Sevilla, the text has no ninth line for MISSING, and type 3 adds no
  // result at all.
  EXPECT_EQ(list.execute(nullptr, &document, value, "", results, 0), 3);
  struct Expected {
    int status;
    const char* field;
    const char* value;
  } expected[] = {{1, "STREET", "Calle Mayor 5"},
                  {1, "ZIP", "28001"},
                  {0, "CITY", "Sevilla"},  // only when empty: the held value stays
                  {1, "TOWN", "Madrid"},
                  {0, "MISSING", ""}};
  ASSERT_EQ(results.size(), std::size(expected));  // the unknown kind reports nothing
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, expected[i].status) << i;
    EXPECT_EQ(results[i].field, expected[i].field) << i;
    EXPECT_EQ(results[i].value, expected[i].value) << i;
  }
  EXPECT_EQ(document.get_FieldValue("TOWN"), "");  // a preview writes nothing
}

TEST(AdvancedFieldTest, OnlyIfEmptySeesEarlierStepsOfTheRun) {
  varn_client client;
  varn_advanced_field list(client);
  // The first step gives NAME the value Ana, so the second must skip it and report Ana rather than
  // Pérez, although with no document nothing has been stored.
  list.steps = {Step(kAdvStepFirstWord, kAdvLineFirst, "NAME"), Step(kAdvStepLastWord, kAdvLineFirst, "NAME", 1)};
  std::string value = "Ana Pérez";
  std::vector<advfld_search_results> results;
  EXPECT_EQ(list.execute(nullptr, nullptr, value, "", results, 0), 1);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].status, 0);
  EXPECT_EQ(results[1].value, "Ana");
}

TEST(AdvancedFieldTest, XmlRoundTripKeepsWhatTheCoreDoesNotKnow) {
  varn_client client;
  varn_advanced_field list(client);
  const std::string xml =
      "<advfields><step type=\"0\" line=\"-11001\" itag_list=\"SUPPLIERS_LIST\" target_field=\"Supplier\" "
      "only_if_empty=\"1\"/><step type=\"12\" line=\"4\" itag_list=\"\" target_field=\"Total\" only_if_empty=\"0\" "
      "script=\"x &lt; 2\"><OnFound action=\"copy\"/></step><comment>kept</comment></advfields>";
  ASSERT_EQ(list.fromXML(xml, ""), 1);
  ASSERT_EQ(list.steps.size(), 2u);
  EXPECT_EQ(list.steps[0].itag_list, "SUPPLIERS_LIST");
  EXPECT_EQ(list.steps[0].line, kAdvLineAll);
  EXPECT_EQ(list.steps[0].only_if_empty, 1);
  EXPECT_EQ(list.steps[1].type, 12);
  // Swapping the steps shows that unknown attributes and children belong to their step and not to
  // a position in the list.
  std::swap(list.steps[0], list.steps[1]);
  varn_advanced_field again(client);
  ASSERT_EQ(again.fromXML(list.toXML(0), ""), 1);
  ASSERT_EQ(again.steps.size(), 2u);
  EXPECT_EQ(again.steps[0].type, 12);
  EXPECT_EQ(again.steps[0].line, 4);
  EXPECT_EQ(again.steps[0].other_attributes.at("script"), "x < 2");
  EXPECT_EQ(again.steps[0].other_children, "<OnFound action=\"copy\"/>");
  EXPECT_EQ(again.steps[1].target_field, "Supplier");
  EXPECT_NE(again.toXML(0).find("<comment>kept</comment>"), std::string::npos);

  // Broken XML returns 0 and drops the steps loaded before, while an empty string counts as
  // success and returns 1.
  EXPECT_EQ(again.fromXML("<advfields><step", ""), 0);
  EXPECT_TRUE(again.steps.empty());
  EXPECT_EQ(again.fromXML("", ""), 1);
}

TEST(AdvancedFieldTest, StationVariables) {
  varn_client client;
  std::tm moment{};
  moment.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 2 is March, expected below as 03 and Marzo.
  moment.tm_mon = 2;
  moment.tm_mday = 7;
  moment.tm_hour = 9;
  moment.tm_min = 5;
  moment.tm_sec = 3;
  // The value -1 lets mktime work out daylight saving, so 9 is taken as the local wall-clock hour
  // in whatever time zone the test runs.
  moment.tm_isdst = -1;
  // time_t carries no milliseconds; the 42 added here appear as .042 in station_date_full.
  const auto now = std::chrono::system_clock::from_time_t(std::mktime(&moment)) + std::chrono::milliseconds(42);
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"varnex_user", ""},
               {"station_date_DD", "07"},
               {"station_date_MM", "03"},
               {"station_date_Month_Name", "Marzo"},
               {"station_date_YY", "26"},
               {"station_date_YYYY", "2026"},
               {"station_date_HH", "09"},
               {"station_date_MI", "05"},
               {"station_date_SC", "03"},
               {"station_date_full", "2026-03-07 09:05:03.042"},
               {"station_date_system", "07/03/2026"}};
  ASSERT_EQ(StationVariableNames().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Starting from a value that is not empty proves that varnex_user is really set to empty text.
    std::string value = "x";
    EXPECT_EQ(StationVariableNames()[i], cases[i].name);
    EXPECT_EQ(StationVariableValue(client, cases[i].name, now, value), 1) << cases[i].name;
    EXPECT_EQ(value, cases[i].expected) << cases[i].name;
  }
  std::string value;
  EXPECT_EQ(StationVariableValue(client, "batch_name", now, value), 0);
  // This call is given no time, so only the length of the year is checked.
  EXPECT_EQ(client.ParseVarnString("%station_date_YYYY%", nullptr, nullptr).size(), 4u);
}

}  // namespace
