/*
 * Checks the parts of a date and time before storing any, and finds the weekday through the chrono
 * calendar. A rejected value keeps its zero defaults, so all invalid values compare equal.
 */
#include "DateValue.h"

#include <chrono>

namespace {

std::chrono::year_month_day CalendarDate(int year, int month, int day) {
  return std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))};
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

DateValue::DateValue(int year, int month, int day, int hour, int minute, int second) {
  // The year range is that of the date values the stored data was written with.
  if (!InRange(year, 100, 9999) || !InRange(month, 1, 12) || !InRange(day, 1, 31)) return;
  if (!InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59)) return;
  // Catches days their month lacks, such as 29 February 2023, which the range of 1 to 31 lets
  // through.
  if (!CalendarDate(year, month, day).ok()) return;
  valid_ = true;
  year_ = year;
  month_ = month;
  day_ = day;
  hour_ = hour;
  minute_ = minute;
  second_ = second;
}

int DateValue::DayOfWeek() const {
  if (!valid_) return -1;
  std::chrono::weekday weekday{std::chrono::sys_days(CalendarDate(year_, month_, day_))};
  return static_cast<int>(weekday.c_encoding());
}
