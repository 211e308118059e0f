/*
 * Checks date values, the translation of locale formats into patterns, and formatting and parsing
 * by pattern, mostly with tables of cases. Tests that depend on the locale use the fixture, which
 * pins LC_ALL so that the expected texts do not change with the machine. Two of them then set an
 * unknown locale inside the test to reach the fallbacks. A refused date appears throughout as a
 * default DateValue.
 */
#include <common/DateUtils.h>
#include <gtest/gtest.h>

#include <tuple>

#include <tests/support/TempFolder.h>

namespace {

// The C locale's short date pattern is "%m/%d/%y" with English names.
class DateUtilsTest : public ::testing::Test {
 protected:
  ScopedEnv locale_{"LC_ALL", "C.UTF-8"};
};

TEST(DateValue, ValidOnlyForRealDates) {
  // The rows cover both sides of the limits: 29 February passes in 2024 but not in 2023, hour 24
  // is refused while 23:59:59 passes, and the years 99 and 10000 are both out of range.
  struct Case {
    int y, m, d, h, mi, s;
    bool valid;
  } cases[] = {
      {2023, 5, 12, 10, 30, 0, true}, {2024, 2, 29, 0, 0, 0, true},   {2023, 2, 29, 0, 0, 0, false},
      {2023, 2, 31, 0, 0, 0, false},  {2023, 13, 1, 0, 0, 0, false},  {2023, 0, 1, 0, 0, 0, false},
      {2023, 1, 0, 0, 0, 0, false},   {99, 1, 1, 0, 0, 0, false},     {10000, 1, 1, 0, 0, 0, false},
      {2023, 1, 1, 24, 0, 0, false},  {2023, 1, 1, 23, 59, 59, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    DateValue date(c.y, c.m, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(date.IsValid(), c.valid);
    // An invalid date gives -1 as its year, and the same -1 turns up in its formatted text further
    // down.
    EXPECT_EQ(date.Year(), c.valid ? c.y : -1);
  }
  EXPECT_FALSE(DateValue().IsValid());
  // Days count from Sunday as 0, so Friday is 5 and the Sunday two days later is 0.
  EXPECT_EQ(DateValue(2023, 5, 12).DayOfWeek(), 5);  // a Friday
  EXPECT_EQ(DateValue(2023, 5, 14).DayOfWeek(), 0);
}

TEST_F(DateUtilsTest, ResolveDateFormat) {
  EXPECT_EQ(ResolveDateFormat("system"), "MM/dd/yy");
  // The keyword is case-sensitive: "System" comes back unchanged, like any other pattern.
  EXPECT_EQ(ResolveDateFormat("System"), "System");
  EXPECT_EQ(ResolveDateFormat("dd.MM.yyyy"), "dd.MM.yyyy");
  // With a locale that does not exist there is no short date format to translate, so the fixed
  // dd/MM/yyyy is expected.
  ScopedEnv unknown("LC_ALL", "zz_ZZ.UTF-8");
  EXPECT_EQ(ResolveDateFormat("system"), "dd/MM/yyyy");
}

TEST(DatePatternOfStrftime, LocaleDateFormats) {
  // "%e" and the "-" flag give a single letter, while the "_" and "0" flags still give two. The E
  // and O modifiers are skipped, so "%Oy" becomes "yy" just as "%y" does.
  struct Case {
    const char* format;
    const char* pattern;
  } cases[] = {
      {"%d/%m/%y", "dd/MM/yy"},                                          // es_ES
      {"%m/%d/%Y", "MM/dd/yyyy"},                                        // en_US
      {"%d.%m.%Y", "dd.MM.yyyy"},                                        // de_DE
      {"%Y-%m-%d", "yyyy-MM-dd"},                                        // sv_SE
      {"%e/%m/%Y", "d/MM/yyyy"},          {"%-d.%-m.%Y.", "d.M.yyyy."},  // unpadded day and month
      {"%_d/%0m/%Oy", "dd/MM/yy"},        {"%D", "MM/dd/yy"},           {"%F", "yyyy-MM-dd"},
      {"%a %d %b %Y", "ddd dd MMM yyyy"}, {"%Ey %%", "yy %"},           {"%Q%d", "dd"},  // unknown fields are dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(DatePatternOfStrftime(c.format), c.pattern);
  }
}

TEST_F(DateUtilsTest, FormatDateByPattern) {
  DateValue date(2023, 5, 12);
  // An exact short pattern is widened. "system" first resolves to MM/dd/yy and is then widened to
  // 05/12/2023, whereas an empty pattern keeps the locale's own 05/12/23. A lower-case m also
  // means the month, a lone y writes just the 3 of 2023, and punctuation after the last field is
  // dropped.
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"dd/MM/yyyy", "12/05/2023"},
      {"d/M/yy", "12/05/2023"},  // widened to two-digit day and month, four-digit year
      {"M/d/yy", "05/12/2023"},
      {"dd/MM/yy.", "12/05/23"},  // no longer the exact short pattern once the "." is there
      {"d.m.y", "12.5.3"},
      {"dddd d mmmm yyyy", "Friday 12 May 2023"},
      {"ddd, MMM yy", "Fri, May 23"},
      {"yyyy-MM-dd!", "2023-05-12"},
      {"system", "05/12/2023"},
      {"yyy", "05/12/23"},  // nothing written: the locale's own form
      {"", "05/12/23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatDate(date, c.pattern), c.text);
  }
}

TEST_F(DateUtilsTest, FormatInvalidDateWritesMinusOne) {
  EXPECT_EQ(FormatDate(DateValue(), "dd/MM/yyyy"), "-1/-1/-1");
  // The weekday name of an invalid date is empty, which leaves the blank of the pattern and the -1
  // of the year.
  EXPECT_EQ(FormatDate(DateValue(), "dddd yy"), " -1");
  EXPECT_EQ(FormatDate(DateValue(), ""), "");
}

TEST_F(DateUtilsTest, FormatWithoutLocaleUsesItsDefaultForm) {
  ScopedEnv unknown("LC_ALL", "zz_ZZ.UTF-8");
  // Without a usable locale the pattern is ignored: the result has the month first and a short
  // year, although dd/MM/yyyy was asked for.
  EXPECT_EQ(FormatDate(DateValue(2023, 5, 12), "dd/MM/yyyy"), "05/12/23");
}

TEST_F(DateUtilsTest, ParseDate) {
  // Fields are matched by position, so the separators of text and pattern may differ. The text
  // must split into exactly three fields, and a year below 100 is counted from 2000: 99 becomes
  // 2099.
  struct Case {
    const char* text;
    const char* pattern;
    DateValue date;
  } cases[] = {
      {"12.05.23", "dd/MM/yyyy", DateValue(2023, 5, 12)},
      {"12.05.23", "MM/dd/yyyy", DateValue(2023, 12, 5)},
      {"2023-05-12", "yyyy-MM-dd", DateValue(2023, 5, 12)},
      {"1/1/99", "d/M/y", DateValue(2099, 1, 1)},
      {" 1/1/99", "d/M/y", DateValue()},           // the blank makes a fourth field
      {"12/05/2023", "", DateValue(2023, 12, 5)},  // the locale's MM/dd/yy
      {"12/05/2023", "system", DateValue(2023, 12, 5)},
      {"12/05/2023", "dd..MM..yyyy", DateValue(2023, 5, 12)},
      {"29/02/2024", "dd/MM/yyyy", DateValue(2024, 2, 29)},
      {"31/02/2023", "dd/MM/yyyy", DateValue()},
      {"2023-05-12 10:30", "yyyy-MM-dd", DateValue()},  // five fields
      {"12/05", "dd/MM/yyyy", DateValue()},
      {"12/13/2023", "dd/MM/yyyy", DateValue()},
      {"12/05/2023", "dd/MM", DateValue()},       // no year
      {"12/05/2023", "dd MM yyyy", DateValue()},  // blanks do not separate pattern fields
      {"12/05/99999", "dd/MM/yyyy", DateValue()},
      {"", "dd/MM/yyyy", DateValue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as " + c.pattern);
    // Refused texts are compared with a default DateValue, so this relies on two invalid dates
    // being equal.
    EXPECT_EQ(ParseDate(c.text, c.pattern), c.date);
  }
}

TEST_F(DateUtilsTest, FormatThenParseRoundTrips) {
  const DateValue dates[] = {DateValue(2023, 5, 12), DateValue(2000, 1, 1), DateValue(2024, 2, 29),
                             DateValue(1999, 12, 31)};
  // Every pattern here writes four year digits. With two, 31/12/1999 would be read back as 2099
  // and the round trip would fail.
  for (const char* pattern : {"dd/MM/yyyy", "MM/dd/yyyy", "yyyy-MM-dd", "d.M.yyyy"}) {
    for (const DateValue& date : dates) {
      SCOPED_TRACE(std::string(pattern) + " " + FormatDate(date, pattern));
      EXPECT_EQ(ParseDate(FormatDate(date, pattern), pattern), date);
    }
  }
}

}  // namespace

TEST(ParseDateDay, TheDayAtMidnightOrNothing) {
  const auto day = ParseDateDay("31/12/2024", "dd/MM/yyyy");
  ASSERT_TRUE(day.has_value());
  // A tm counts years from 1900 and months from 0, so 31/12/2024 gives 124, 11 and 31.
  EXPECT_EQ(std::tuple(day->tm_year, day->tm_mon, day->tm_mday, day->tm_hour, day->tm_min),
            std::tuple(124, 11, 31, 0, 0));
  EXPECT_FALSE(ParseDateDay("31/02/2024", "dd/MM/yyyy").has_value());
  EXPECT_FALSE(ParseDateDay("Hoy", "dd/MM/yyyy").has_value());
}
