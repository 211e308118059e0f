#pragma once
// A calendar date, as Wt's WDate: null when made empty or read from text that does not
// match, invalid when the day does not exist; days arithmetic, comparison and text in
// Wt's format patterns ("dd/MM/yyyy").

#include <string>

namespace webui {

class WDate {
 public:
  WDate() = default;  // null
  WDate(int year, int month, int day) { setDate(year, month, day); }

  void setDate(int year, int month, int day);
  bool isNull() const { return null_; }
  bool isValid() const { return valid_; }
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int dayOfWeek() const;  // 1 Monday ... 7 Sunday; 0 when invalid

  WDate addDays(int days) const;
  WDate addMonths(int months) const;  // the day is clamped to the month's end
  WDate addYears(int years) const { return addMonths(12 * years); }
  // The last day on or before date that falls on weekday (1 Monday ... 7 Sunday).
  static WDate previousWeekday(const WDate& date, int weekday);
  int daysTo(const WDate& other) const;
  int toJulianDay() const;
  static WDate fromJulianDay(int julianDay);

  std::string toString() const { return toString(defaultFormat()); }
  std::string toString(const std::string& format) const;
  static WDate fromString(const std::string& text) { return fromString(text, defaultFormat()); }
  // Null when the text does not match the format; invalid when it names a day that does
  // not exist. Names of days and months are read in the current locale's language.
  static WDate fromString(const std::string& text, const std::string& format);
  static std::string defaultFormat() { return "ddd MMM d yyyy"; }

  static WDate currentDate();        // in UTC
  static WDate currentServerDate();  // in the server's time zone
  static bool isLeapYear(int year);
  static int daysInMonth(int year, int month);

  bool operator==(const WDate& other) const = default;
  bool operator<(const WDate& other) const { return toJulianDay() < other.toJulianDay(); }
  bool operator>(const WDate& other) const { return other < *this; }
  bool operator<=(const WDate& other) const { return !(other < *this); }
  bool operator>=(const WDate& other) const { return !(*this < other); }

 private:
  int year_ = 0;
  int month_ = 0;
  int day_ = 0;
  bool null_ = true;
  bool valid_ = false;
};

}  // namespace webui
