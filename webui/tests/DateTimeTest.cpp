#include <webui/ItemValue.h>
#include <webui/WDate.h>
#include <webui/WDateTime.h>
#include <webui/WTime.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

TEST(DateTimeTest, DatesWriteAndReadInWtPatterns) {
  struct Case {
    WDate date;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {WDate(2020, 3, 5), "dd/MM/yyyy", "05/03/2020"},
      {WDate(2020, 3, 5), "yyyy-MM-dd", "2020-03-05"},
      {WDate(2020, 3, 5), "d/M/yy", "5/3/20"},
      {WDate(2020, 3, 5), "ddd MMM d yyyy", "Thu Mar 5 2020"},
      {WDate(2020, 12, 25), "dddd d MMMM yyyy", "Friday 25 December 2020"},
      {WDate(2021, 8, 7), "'day' d 'of' MMM, yyyy", "day 7 of Aug, 2021"},
      {WDate(2000, 8, 7), "dd''MM", "07'08"},  // no year: 2000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.date.toString(c.format), c.text);
    EXPECT_EQ(WDate::fromString(c.text, c.format), c.date);
  }
}

TEST(DateTimeTest, TextThatIsNoDateGivesAnInvalidDate) {
  struct Case {
    const char* text;
    const char* format;
  };
  const Case cases[] = {
      {"31/02/2021", "dd/MM/yyyy"},  {"29/02/2021", "dd/MM/yyyy"}, {"5/3/2020", "dd/MM/yyyy"},
      {"05/03/2020x", "dd/MM/yyyy"}, {"", "dd/MM/yyyy"},           {"05-03-2020", "dd/MM/yyyy"},
      {"7 Foo 2021", "d MMM yyyy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WDate date = WDate::fromString(c.text, c.format);
    EXPECT_FALSE(date.isValid());
    EXPECT_FALSE(date.isNull());
    EXPECT_EQ(date.toString(c.format), "");
  }
  EXPECT_TRUE(WDate::fromString("29/02/2020", "dd/MM/yyyy").isValid());
  EXPECT_TRUE(WDate().isNull());
}

TEST(DateTimeTest, DayArithmeticCrossesMonthsYearsAndLeapDays) {
  struct Case {
    WDate from;
    int days;
    WDate to;
  };
  const Case cases[] = {
      {WDate(2020, 3, 5), -30, WDate(2020, 2, 4)},  {WDate(2020, 2, 28), 1, WDate(2020, 2, 29)},
      {WDate(2021, 2, 28), 1, WDate(2021, 3, 1)},   {WDate(2020, 12, 31), 1, WDate(2021, 1, 1)},
      {WDate(1970, 1, 1), -1, WDate(1969, 12, 31)}, {WDate(2020, 1, 1), 366, WDate(2021, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.toString("yyyy-MM-dd") + " + " + std::to_string(c.days));
    EXPECT_EQ(c.from.addDays(c.days), c.to);
    EXPECT_EQ(c.from.daysTo(c.to), c.days);
  }
  EXPECT_EQ(WDate(2020, 1, 31).addMonths(1), WDate(2020, 2, 29));
  EXPECT_EQ(WDate(2020, 3, 15).addMonths(-3), WDate(2019, 12, 15));
  EXPECT_EQ(WDate(2020, 3, 5).dayOfWeek(), 4);
  EXPECT_LT(WDate(2020, 3, 5), WDate(2020, 3, 6));
  EXPECT_GT(WDate(2021, 1, 1), WDate(2020, 12, 31));
}

TEST(DateTimeTest, TimesAndDateTimesWriteReadAndCount) {
  WDateTime moment(WDate(2020, 3, 5), WTime(13, 4, 9, 7));
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss.zzz", "2020-03-05 13:04:09.007"},
      {"yyyy-MM-dd 00:00", "2020-03-05 00:00"},  // digits outside tokens stand as they are
      {"d/M/yyyy h:mm AP", "5/3/2020 1:04 PM"},
      {"ddd MMM d HH:mm:ss yyyy", "Thu Mar 5 13:04:09 2020"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(moment.toString(c.format), c.text);
  }
  EXPECT_EQ(WDateTime::fromString("2020-03-05 13:04:09.007", "yyyy-MM-dd HH:mm:ss.zzz"), moment);
  EXPECT_EQ(WTime::fromString("12:30 am", "hh:mm ap"), WTime(0, 30));
  EXPECT_FALSE(WTime::fromString("24:00", "HH:mm").isValid());

  EXPECT_EQ(WDateTime::fromTime_t(0), WDateTime(WDate(1970, 1, 1), WTime(0, 0)));
  WDateTime noon(WDate(2020, 3, 5), WTime(12, 0));
  EXPECT_EQ(WDateTime::fromTime_t(noon.toTime_t()), noon);
  EXPECT_EQ(noon.addSecs(13 * 3600), WDateTime(WDate(2020, 3, 6), WTime(1, 0)));
  EXPECT_EQ(noon.secsTo(noon.addDays(1)), 86400);
  EXPECT_EQ(WTime(23, 59).addSecs(120), WTime(0, 1));
  EXPECT_TRUE(WDateTime::currentDateTime().isValid());
  EXPECT_EQ(WDateTime::currentDateTime().date().daysTo(WDate::currentDate()), 0);
}

TEST(DateTimeTest, DatesInModelsShowAsTextAndSortByTime) {
  EXPECT_EQ(asString(std::any(WDate(2020, 3, 5))), "Thu Mar 5 2020");
  EXPECT_EQ(asString(std::any(WDateTime(WDate(2020, 3, 5), WTime(9, 0)))), "Thu Mar 5 09:00:00 2020");
  // By text "Thu Mar 5" would come after "Sat Feb 29".
  EXPECT_GT(compareItemValues(std::any(WDate(2020, 3, 5)), std::any(WDate(2020, 2, 29))), 0);
  EXPECT_LT(compareItemValues(std::any(WDateTime(WDate(2020, 3, 5), WTime(9, 0))),
                              std::any(WDateTime(WDate(2020, 3, 5), WTime(10, 0)))),
            0);
  EXPECT_EQ(compareItemValues(std::any(WDate(2020, 3, 5)), std::any(WDate(2020, 3, 5))), 0);
}

}  // namespace
}  // namespace webui
