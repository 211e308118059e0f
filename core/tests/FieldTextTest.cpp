/*
 * Pins down, with tables of input and expected output, how recognised text becomes a number or a
 * date. The number functions take text and return text, while the date function also reports
 * through a DateValue and a converted flag. Results that depend on the locale are checked with
 * LC_ALL set by a ScopedEnv, so the machine's own setting does not matter.
 */
#include <core/util/NumberText.h>
#include <core/util/OcrDate.h>
#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>

#include <string>

// A minus survives only before the first digit and only once: "12-5" gives 125 and "--3" gives -3.
// A plus is dropped. The result may hold no digit at all, as "-" shows, so callers cannot take it
// for a number.
TEST(FieldText, RemoveNotNumericCharsKeepsDigitsMarksAndALeadingSign) {
  struct Case {
    std::string text;
    std::string kept;
  } cases[] = {
      {"1.234,50 €", "1.234,50"},
      {"EUR -12,5", "-12,5"},
      {"12-5", "125"},
      {"--3", "-3"},
      {"Total: 7", "7"},
      {"abc", ""},
      {"", ""},
      {" 0 0 1 ", "001"},
      {"(+34) 600", "34600"},
      {"-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(f_RemoveNotNumericChars(c.text), c.kept);
  }
}

// When both marks occur, the last one is the decimal mark: "1.234,56" becomes 1234.56. A mark that
// repeats is grouping, so "1.234.567" loses its points. A single mark counts as decimal.
TEST(FieldText, FormatDecimalSeparatorPicksTheDecimalMark) {
  struct Case {
    std::string value;
    std::string separator;
    std::string formatted;
  } cases[] = {
      {"12.50", ",", "12,50"},
      {"12,50", ".", "12.50"},
      {"1.234,56", ".", "1234.56"},
      {"1,234.56", ",", "1234,56"},
      {"1.234.567", ",", "1234567"},
      {"1.234.567,8", ".", "1234567.8"},
      {"-3,5", ".", "-3.5"},
      {"42", ",", "42"},
      {"", ",", ""},
      {"12,50", ",", "12,50"},
      {"12 EUR", ",", "12 EUR"},
      {",5", ".", ".5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + " with " + c.separator);
    EXPECT_EQ(f_FormatDecimalSeparator(c.value, c.separator), c.formatted);
  }
}

TEST(FieldText, FormatDecimalSeparatorDefaultsToTheNumberLocale) {
  {
    // An empty separator means the one of the locale, which is the point in C.UTF-8.
    ScopedEnv locale("LC_ALL", "C.UTF-8");
    EXPECT_EQ(f_FormatDecimalSeparator("12,50", ""), "12.50");
  }
  // A locale that cannot be found also ends with the point.
  ScopedEnv unknown("LC_ALL", "zz_ZZ.UTF-8");
  EXPECT_EQ(f_FormatDecimalSeparator("12,50", ""), "12.50");
}

namespace {

class OcrDateTest : public ::testing::Test {
 protected:
  // As a member it is in force before each test body starts.
  ScopedEnv locale_{"LC_ALL", "C.UTF-8"};
};

}  // namespace

// The separators typed need not match the pattern's. The limits 1950 to 2049 span a hundred years,
// so a two-digit year fits just one of them: 26 is 2026, and 50 is 1950 because 2050 is too late.
TEST_F(OcrDateTest, ConvertsDatesWithinTheYearLimits) {
  struct Case {
    std::string text;
    std::string in, out;
    std::string converted;
  } cases[] = {
      {"01/02/2026", "dd/MM/yyyy", "dd/MM/yyyy", "01/02/2026"},
      {"1/2/2026", "dd/MM/yyyy", "dd/MM/yyyy", "01/02/2026"},
      {"1-2-26", "dd/MM/yyyy", "dd/MM/yyyy", "01/02/2026"},
      {" 1.2.26 ", "dd/MM/yyyy", "dd/MM/yyyy", "01/02/2026"},
      {"3/4/98", "dd/MM/yyyy", "dd/MM/yyyy", "03/04/1998"},  // 2098 is past the limit
      {"12/31/2025", "MM/dd/yyyy", "dd/MM/yyyy", "31/12/2025"},
      {"2025/12/31", "yyyy/MM/dd", "dd/MM/yyyy", "31/12/2025"},
      {"29/02/2024", "dd/MM/yyyy", "yyyy-MM-dd", "2024-02-29"},
      {"01/01/1950", "dd/MM/yyyy", "dd/MM/yyyy", "01/01/1950"},
      {"1/1/50", "dd/MM/yyyy", "dd/MM/yyyy", "01/01/1950"},
      {"31/12/2049", "dd/MM/yyyy", "dd/MM/yyyy", "31/12/2049"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " by " + c.in);
    DateValue date;
    int converted = -1;
    EXPECT_EQ(f_ocr_todate(c.text, 0, 1950, 2049, c.in, c.out, &date, &converted), c.converted);
    EXPECT_EQ(converted, 1);
    EXPECT_TRUE(date.IsValid());
  }
}

TEST_F(OcrDateTest, LeavesBadDatesAndYearsOutOfRangeAsTyped) {
  // The last two dates lie one day outside the limits on either side; the others have impossible
  // days or months, or the wrong number of parts.
  const std::string texts[] = {"31/02/2026",   "32/01/2026", "01/13/2026", "00/01/2026", "01/02",
                               "01/02/2026/5", "abc",        "",           "31/12/1949", "01/01/2050"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The date starts out valid, so finding it invalid proves that a failed conversion clears it.
    DateValue date(2000, 1, 1);
    int converted = -1;
    EXPECT_EQ(f_ocr_todate(text, 0, 1950, 2049, "dd/MM/yyyy", "dd/MM/yyyy", &date, &converted), text);
    EXPECT_EQ(converted, 0);
    EXPECT_FALSE(date.IsValid());
  }
  // Both output pointers may be null when only the text is wanted.
  EXPECT_EQ(f_ocr_todate("01/01/2050", 0, 1950, 2049, "dd/MM/yyyy", "dd/MM/yyyy", nullptr, nullptr), "01/01/2050");
}
