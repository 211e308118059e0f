/*
 * Pins the exact text of the CSV writer with two tables of cases, first single fields, then whole
 * lines with the default semicolon and with a separator chosen by the caller.
 */
#include <common/CsvText.h>

#include <gtest/gtest.h>

namespace {

TEST(CsvTextTest, AFieldKeepsItsTextInsideItsQuotesAndNeverStartsAFormula) {
  struct Case {
    const char* value;
    const char* field;
  };
  // A leading =, +, -, @, tab or carriage return gets an apostrophe inside the quotes, unless the
  // whole text reads as a number: "-12.5" stays as it is, "- 1" does not.
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a;b", "\"a;b\""},
      {"two\nlines", "\"two\nlines\""},
      {"=SUM(A1:A2)", "\"'=SUM(A1:A2)\""},
      {"+cmd", "\"'+cmd\""},
      {"-", "\"'-\""},
      {"@x", "\"'@x\""},
      {"=\"x\";y", "\"'=\"\"x\"\";y\""},
      // Numbers are written as they are.
      {"-12.5", "\"-12.5\""},
      {"+3", "\"+3\""},
      {"-1e3", "\"-1e3\""},
      {"- 1", "\"'- 1\""},
      {"-inf", "\"'-inf\""},
      {"mid=dle", "\"mid=dle\""},
      {"\tcmd", "\"'\tcmd\""},
      {"\rcmd", "\"'\rcmd\""},
      {"a\tb", "\"a\tb\""},
      {"Año ñ", "\"Año ñ\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CsvField(c.value), c.field);
  }
}

TEST(CsvTextTest, ALineJoinsItsFieldsWithSemicolonsAndEndsWithALineFeed) {
  EXPECT_EQ(CsvLine({"a", "b;c", ""}), "\"a\";\"b;c\";\"\"\n");
  EXPECT_EQ(CsvLine({}), "\n");
  EXPECT_EQ(CsvLine({"a", "b,c"}, ','), "\"a\",\"b,c\"\n");
}

}  // namespace
