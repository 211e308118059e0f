/*
 * Converts between spreadsheet day numbers and calendar dates, and tells from a number format
 * whether a number is a date. Both directions go through a count of days since 1970-01-01, which
 * DaysFromCivil and CivilFromDays compute with integers alone. The 1900 system counts a 29
 * February 1900 that did not exist, so day numbers below 60 need a shift of one day that later
 * ones do not. ExcelDateToSerial gives 1900-system numbers only.
 */
#include "ExcelDates.h"

#include <cctype>
#include <cmath>

namespace {

// Days from 1970-01-01 to a civil date, and back (the proleptic Gregorian calendar).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the end.
  year -= month <= 2;
  // The calendar repeats every 400 years, or 146097 days. Subtracting 399 first makes the division
  // round down for negative years.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  // Days since 1 March. For 1 April the shifted month is 1, and (153 * 1 + 2) / 5 = 31, the length
  // of March.
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is the number of days from 1 March of year 0 to 1970-01-01.
  return era * 146097 + static_cast<long long>(day_of_era) - 719468;
}

void CivilFromDays(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399 even
  // on the last day of a leap year.
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  // Shifted months 0 to 9 are March to December; 10 and 11 are January and February, for which the
  // next line adds the year back.
  month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  year = static_cast<int>(static_cast<long long>(year_of_era) + era * 400 + (month <= 2));
}

const long long kEpoch1900 = DaysFromCivil(1899, 12, 30);  // day 0 for days from 61 on
const long long kEpoch1904 = DaysFromCivil(1904, 1, 1);
constexpr double kLastSerial = 2958466.0;  // 10000-01-01 in the 1900 system

bool IsDateCode(char c) {
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd':
    case 'm':
    case 'y':
    case 'h':
    case 's':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsExcelDateFormat(int format_id, const std::string& format_text) {
  if ((format_id >= 14 && format_id <= 22) || (format_id >= 45 && format_id <= 47)) return true;
  for (std::size_t i = 0; i < format_text.size(); ++i) {
    const char c = format_text[i];
    if (c == '"') {
      i = format_text.find('"', i + 1);
      // An unclosed quote or bracket hides the rest of the text, so no date code can follow.
      if (i == std::string::npos) return false;
    } else if (c == '[') {
      // Skipping the section keeps the "d" of "[Red]0.00" from counting as a day code. "[h]:mm" is
      // still a date format through its "m".
      i = format_text.find(']', i + 1);
      if (i == std::string::npos) return false;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown as it is
    } else if (IsDateCode(c)) {
      return true;
    }
  }
  return false;
}

DateValue ExcelSerialToDate(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerial) return {};
  // Rounding comes before the split into days and seconds, so that it can carry: 1.999999 becomes
  // 172800 seconds, which is day 2 at 00:00:00 and not a 60th second.
  long long seconds = std::llround(serial * 86400.0);
  long long days = seconds / 86400;
  const long long second_of_day = seconds % 86400;
  long long epoch_day;
  if (date1904) {
    epoch_day = kEpoch1904 + days;
  } else if (days == 60) {
    return {};
  } else {
    // Day 61 is 1 March 1900 counted from 30 December 1899. Day 1 needs the extra day to become 1
    // January 1900.
    epoch_day = days > 60 ? kEpoch1900 + days : kEpoch1900 + days + 1;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(epoch_day, year, month, day);
  return DateValue(year, month, day, static_cast<int>(second_of_day / 3600), static_cast<int>(second_of_day / 60 % 60),
                   static_cast<int>(second_of_day % 60));
}

double ExcelDateToSerial(const DateValue& date) {
  if (!date.IsValid()) return 0;
  long long days =
      DaysFromCivil(date.Year(), static_cast<unsigned>(date.Month()), static_cast<unsigned>(date.Day())) - kEpoch1900;
  // 1 January 1900 is 2 days after the epoch and becomes 1; 28 February becomes 59; 1 March stays
  // 61, so 60 is not produced.
  if (days <= 60) days -= 1;  // before 1 March 1900 the days count from 31 December 1899
  if (days < 0) days = 0;     // a time of day alone
  return static_cast<double>(days) + (date.Hour() * 3600 + date.Minute() * 60 + date.Second()) / 86400.0;
}
