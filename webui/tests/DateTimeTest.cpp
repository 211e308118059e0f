/*
 * Checks how dates, times and date-times are written and read by pattern, and how they step, count
 * and compare. Most checks are tables whose rows are written to text, read back, or moved by some
 * days or months. Text that fails to read falls into two groups that callers can tell apart: null
 * when the pattern does not match, and invalid but not null when it matches a day or time that
 * does not exist. Day and month names depend on the application alive on the test thread, so the
 * locale test builds one for each row.
 */
#include <webui/ItemValue.h>
#include <webui/WApplication.h>
#include <webui/WDate.h>
#include <webui/WDateTime.h>
#include <webui/WEnvironment.h>
#include <webui/WTime.h>
#include <webui/web/HttpMessage.h>
#include <webui/web/ServerConfig.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

TEST(DateTimeTest, DatesWriteAndReadInWtPatterns) {
  struct Case {
    WDate date;
    const char* format;
    const char* text;
  };
  // Quoted text is literal and a doubled quote stands for one apostrophe. A two-digit year is read
  // into this century here, so "20" gives 2020.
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
    // Reading must give back the same date, so a row's pattern has to hold enough to identify it,
    // or rely on the default year as the last row does.
    EXPECT_EQ(WDate::fromString(c.text, c.format), c.date);
  }
}

TEST(DateTimeTest, TextThatIsNoDateGivesAnInvalidDate) {
  struct Case {
    const char* text;
    const char* format;
    bool null;  // no match at all, rather than a day that does not exist
  };
  // The first two rows fit the pattern but name days missing from February 2021, so they are
  // invalid without being null. "5/3/2020" fails to match because dd and MM need two digits, and
  // the trailing x fails because the whole text must be used up.
  const Case cases[] = {
      {"31/02/2021", "dd/MM/yyyy", false},
      {"29/02/2021", "dd/MM/yyyy", false},
      {"5/3/2020", "dd/MM/yyyy", true},
      {"05/03/2020x", "dd/MM/yyyy", true},
      {"", "dd/MM/yyyy", true},
      {"05-03-2020", "dd/MM/yyyy", true},
      {"7 Foo 2021", "d MMM yyyy", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WDate date = WDate::fromString(c.text, c.format);
    EXPECT_FALSE(date.isValid());
    EXPECT_EQ(date.isNull(), c.null);
    // Both null and merely invalid dates write as empty text.
    EXPECT_EQ(date.toString(c.format), "");
  }
  EXPECT_TRUE(WDate::fromString("29/02/2020", "dd/MM/yyyy").isValid());
  EXPECT_TRUE(WDate().isNull());
}

TEST(DateTimeTest, TextThatDoesNotMatchGivesNullTimesAndDateTimes) {
  struct Case {
    const char* text;
    const char* format;
  };
  // These fail by empty text, a wrong separator, a missing AM/PM marker and leftover text after
  // the marker.
  const Case cases[] = {{"", "HH:mm"}, {"12.30", "HH:mm"}, {"1:05:12", "h:mm:ss a"}, {"13:05 PM x", "h:mm a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(WTime::fromString(c.text, c.format).isNull());
    // The pattern now begins with a date, which none of these texts has.
    EXPECT_TRUE(WDateTime::fromString(c.text, std::string("yyyy-MM-dd ") + c.format).isNull());
  }
  // 24:00 fits the pattern, so it is not null, though it is no valid time either.
  EXPECT_FALSE(WTime::fromString("24:00", "HH:mm").isNull());
  EXPECT_TRUE(WDateTime(WDate(), WTime()).isNull());
  // A date without a time is a half-filled value: not null, because the date is set, yet not
  // valid.
  EXPECT_FALSE(WDateTime(WDate(2020, 3, 5), WTime()).isNull());
  EXPECT_FALSE(WDateTime(WDate(2020, 3, 5), WTime()).isValid());
}

TEST(DateTimeTest, AmPmMarkers) {
  struct Case {
    const char* format;
    WTime time;
    const char* text;
  };
  // On the 12-hour clock, hour 0 is written as 12 AM, hour 12 as 12 pm and hour 13 as 1 PM. Only
  // the lower-case "ap" writes a lower-case marker; a single "a" still gives capitals.
  const Case cases[] = {
      {"h:mm:ss a", WTime(13, 5, 12), "1:05:12 PM"},
      {"h:mm A", WTime(0, 30), "12:30 AM"},
      {"hh:mm ap", WTime(12, 0), "12:00 pm"},
      {"h:mm AP", WTime(11, 59), "11:59 AM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.time.toString(c.format), c.text);
    EXPECT_EQ(WTime::fromString(c.text, c.format), c.time);
  }
  // Reading ignores the marker's case, so "pm" is accepted where writing gives "PM".
  EXPECT_EQ(WTime::fromString("1:05:12 pm", "h:mm:ss a"), WTime(13, 5, 12));
}

TEST(DateTimeTest, MonthYearAndWeekdaySteps) {
  const WDateTime moment(WDate(2020, 1, 31), WTime(8, 15));
  // A day that the target month lacks is moved back to that month's last day: 31 January plus one
  // month is 29 February 2020, and minus two months is 30 November 2019. The time of day stays as
  // it was.
  EXPECT_EQ(moment.addMonths(1), WDateTime(WDate(2020, 2, 29), WTime(8, 15)));
  EXPECT_EQ(moment.addMonths(-2), WDateTime(WDate(2019, 11, 30), WTime(8, 15)));
  EXPECT_EQ(WDateTime(WDate(2020, 2, 29), WTime(8, 15)).addYears(1), WDateTime(WDate(2021, 2, 28), WTime(8, 15)));
  struct Case {
    WDate from;
    int weekday;
    WDate to;
  };
  // Weekdays run from 1 for Monday to 7 for Sunday, and the result lies 0 to 6 days back. From
  // Thursday 5 March 2020 to Friday is six days, across the leap day to 28 February.
  const Case cases[] = {
      {WDate(2020, 3, 5), 1, WDate(2020, 3, 2)},  // Thursday back to Monday
      {WDate(2020, 3, 5), 4, WDate(2020, 3, 5)},  // on that weekday already
      {WDate(2020, 3, 5), 5, WDate(2020, 2, 28)},
      {WDate(2021, 1, 1), 7, WDate(2020, 12, 27)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.toString("yyyy-MM-dd") + " to weekday " + std::to_string(c.weekday));
    EXPECT_EQ(WDate::previousWeekday(c.from, c.weekday), c.to);
  }
}

// Names follow the locale of the session whose work runs.
TEST(DateTimeTest, DayAndMonthNamesFollowTheSessionLocale) {
  struct Case {
    const char* acceptLanguage;
    const char* text;
  };
  // Spanish has its own names; the French session falls back to English ones.
  const Case cases[] = {
      {"es-ES,es;q=0.9", "miércoles, 7 de octubre de 2020 (mié oct)"},
      {"en-GB", "Wednesday, 7 de October de 2020 (Wed Oct)"},
      {"fr-FR", "Wednesday, 7 de October de 2020 (Wed Oct)"},
  };
  // The word "de" is quoted because its d would otherwise be read as a day field.
  const char* format = "dddd, d 'de' MMMM 'de' yyyy (ddd MMM)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptLanguage);
    HttpRequest request;
    request.headers = {{"accept-language", c.acceptLanguage}};
    // The application lives until the end of the loop body, so both writing and reading below use
    // its locale.
    WApplication app(WEnvironment(request, ServerConfig(), "/", "/"));
    EXPECT_EQ(WDate(2020, 10, 7).toString(format), c.text);
    EXPECT_EQ(WDate::fromString(c.text, format), WDate(2020, 10, 7));
  }
  // With no application left, names are English again.
  EXPECT_EQ(WDate(2020, 10, 7).toString(format), "Wednesday, 7 de October de 2020 (Wed Oct)");
}

TEST(DateTimeTest, DayArithmeticCrossesMonthsYearsAndLeapDays) {
  struct Case {
    WDate from;
    int days;
    WDate to;
  };
  // The rows cross a leap day, a February without one, a year end and the start of 1970. The last
  // adds 366 days because 2020 is a leap year.
  const Case cases[] = {
      {WDate(2020, 3, 5), -30, WDate(2020, 2, 4)},  {WDate(2020, 2, 28), 1, WDate(2020, 2, 29)},
      {WDate(2021, 2, 28), 1, WDate(2021, 3, 1)},   {WDate(2020, 12, 31), 1, WDate(2021, 1, 1)},
      {WDate(1970, 1, 1), -1, WDate(1969, 12, 31)}, {WDate(2020, 1, 1), 366, WDate(2021, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.toString("yyyy-MM-dd") + " + " + std::to_string(c.days));
    EXPECT_EQ(c.from.addDays(c.days), c.to);
    // Counting days is signed and undoes the step, so -30 days forward must count as -30 back.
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
  // Milliseconds are padded to three digits, so 7 is written as 007.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss.zzz", "2020-03-05 13:04:09.007"},
      {"yyyy-MM-dd 00:00", "2020-03-05 00:00"},  // digits outside tokens stand as they are
      {"d/M/yyyy h:mm AP", "5/3/2020 1:04 PM"},
      {"ddd MMM d HH:mm:ss yyyy", "Thu Mar 5 13:04:09 2020"},
  };
  // These rows are only written, since several patterns drop seconds or milliseconds and could not
  // give the moment back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(moment.toString(c.format), c.text);
  }
  EXPECT_EQ(WDateTime::fromString("2020-03-05 13:04:09.007", "yyyy-MM-dd HH:mm:ss.zzz"), moment);
  EXPECT_EQ(WTime::fromString("12:30 am", "hh:mm ap"), WTime(0, 30));
  EXPECT_FALSE(WTime::fromString("24:00", "HH:mm").isValid());

  // Second 0 is midnight on 1 January 1970 with no zone shift applied.
  EXPECT_EQ(WDateTime::fromTime_t(0), WDateTime(WDate(1970, 1, 1), WTime(0, 0)));
  WDateTime noon(WDate(2020, 3, 5), WTime(12, 0));
  EXPECT_EQ(WDateTime::fromTime_t(noon.toTime_t()), noon);
  EXPECT_EQ(noon.addSecs(13 * 3600), WDateTime(WDate(2020, 3, 6), WTime(1, 0)));
  EXPECT_EQ(noon.secsTo(noon.addDays(1)), 86400);
  // A time alone has no day to carry into, so it wraps past midnight, whereas the date-time above
  // moves to the next date.
  EXPECT_EQ(WTime(23, 59).addSecs(120), WTime(0, 1));
  EXPECT_TRUE(WDateTime::currentDateTime().isValid());
  EXPECT_EQ(WDateTime::currentDateTime().date().daysTo(WDate::currentDate()), 0);
}

TEST(DateTimeTest, DatesInModelsShowAsTextAndSortByTime) {
  EXPECT_EQ(asString(std::any(WDate(2020, 3, 5))), "Thu Mar 5 2020");
  EXPECT_EQ(asString(std::any(WDateTime(WDate(2020, 3, 5), WTime(9, 0)))), "Thu Mar 5 09:00:00 2020");
  // By text "Thu Mar 5" would come after "Sat Feb 29".
  EXPECT_GT(compareItemValues(std::any(WDate(2020, 3, 5)), std::any(WDate(2020, 2, 29))), 0);
  // The comparison result is read by its sign: negative for earlier, positive for later, zero for
  // equal.
  EXPECT_LT(compareItemValues(std::any(WDateTime(WDate(2020, 3, 5), WTime(9, 0))),
                              std::any(WDateTime(WDate(2020, 3, 5), WTime(10, 0)))),
            0);
  EXPECT_EQ(compareItemValues(std::any(WDate(2020, 3, 5)), std::any(WDate(2020, 3, 5))), 0);
}

}  // namespace
}  // namespace webui
