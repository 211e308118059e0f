/*
 * Does calendar arithmetic by turning a date into a count of days, shifting it and turning it
 * back. Month steps work on the fields instead, as months differ in length. setDate decides
 * validity once, and the methods that calculate check it first: an invalid date comes back
 * unchanged, or gives 0 or an empty string.
 */
#include "WDate.h"

#include "WLocale.h"
#include "web/DateTimeFormat.h"

#include <chrono>
#include <ctime>

namespace webui {
namespace {

// Julian day number of 1970-01-01.
constexpr int kUnixEpochJulianDay = 2440588;

// Callers must pass a valid date; they check before calling.
std::chrono::sys_days daysOf(const WDate& date) {
  return std::chrono::sys_days(std::chrono::year(date.year()) /
                               std::chrono::month(static_cast<unsigned>(date.month())) /
                               std::chrono::day(static_cast<unsigned>(date.day())));
}

WDate dateOf(std::chrono::sys_days days) {
  std::chrono::year_month_day ymd(days);
  return WDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
               static_cast<int>(static_cast<unsigned>(ymd.day())));
}

}  // namespace

// Keeps the numbers even when they form no date: 2023-02-29 is then not null, but invalid.
void WDate::setDate(int year, int month, int day) {
  year_ = year;
  month_ = month;
  day_ = day;
  null_ = false;
  valid_ = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

bool WDate::isLeapYear(int year) { return std::chrono::year(year).is_leap(); }

int WDate::daysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int WDate::dayOfWeek() const {
  if (!valid_) return 0;
  // Monday is 1 and Sunday 7, which leaves 0 free for an invalid date.
  return static_cast<int>(std::chrono::weekday(daysOf(*this)).iso_encoding());
}

WDate WDate::addDays(int days) const {
  if (!valid_) return *this;
  return dateOf(daysOf(*this) + std::chrono::days(days));
}

WDate WDate::addMonths(int months) const {
  if (!valid_) return *this;
  // Counts months from year 0 with January as 0, so division gives the year and the remainder the
  // month. 2024-01-31 plus 1 gives 24289, which is year 2024, remainder 1, so February.
  int index = year_ * 12 + (month_ - 1) + months;
  int year = index / 12;
  int month = index % 12 + 1;
  // The day is cut to the month's length: 31 January 2024 becomes 29 February.
  int day = std::min(day_, daysInMonth(year, month));
  return WDate(year, month, day);
}

WDate WDate::previousWeekday(const WDate& date, int weekday) {
  if (!date.isValid() || weekday < 1 || weekday > 7) return date;
  // Goes back 0 to 6 days, so a date already on that weekday is returned itself. From Wednesday
  // (3) to Friday (5): (3 - 5 + 7) % 7 = 5 days back.
  return date.addDays(-((date.dayOfWeek() - weekday + 7) % 7));
}

int WDate::toJulianDay() const {
  if (!valid_) return 0;
  // The day count is 0 on 1970-01-01, so that date gives 2440588; fromJulianDay subtracts the same
  // constant.
  return static_cast<int>(daysOf(*this).time_since_epoch().count()) + kUnixEpochJulianDay;
}

WDate WDate::fromJulianDay(int julianDay) {
  return dateOf(std::chrono::sys_days(std::chrono::days(julianDay - kUnixEpochJulianDay)));
}

int WDate::daysTo(const WDate& other) const {
  if (!valid_ || !other.valid_) return 0;
  // Positive when the other date is later: 1 to 31 January gives 30.
  return other.toJulianDay() - toJulianDay();
}

std::string WDate::toString(const std::string& format) const {
  if (!valid_) return {};
  DateTimeFormat::Fields fields;
  fields.year = year_;
  fields.month = month_;
  fields.day = day_;
  fields.dayOfWeek = dayOfWeek();
  return DateTimeFormat::format(fields, format, true, false, WLocale::currentLocale().name());
}

WDate WDate::fromString(const std::string& text, const std::string& format) {
  auto fields = DateTimeFormat::parse(text, format, WLocale::currentLocale().name());
  // Text that does not parse gives a default-constructed date.
  if (!fields) return WDate();
  return WDate(fields->year, fields->month, fields->day);
}

// The system clock counts in UTC, so near midnight this can differ by a day from
// currentServerDate, which uses the server's time zone.
WDate WDate::currentDate() { return dateOf(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())); }

WDate WDate::currentServerDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return WDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace webui
