#pragma once
// Dates as text by day/month/year patterns such as "dd/MM/yyyy". The pattern name "system"
// stands for the short date pattern of the station's locale (StationLocale), whatever the
// process environment says; day and month names are that locale's too.

#include <ctime>
#include <optional>
#include <string>

#include "DateValue.h"

// "system" gives the station locale's short date pattern cut after its last day, month or year
// letter ("dd/MM/yyyy" when the station names no language or this machine lacks its locale);
// any other name is returned as it is.
std::string ResolveDateFormat(const std::string& name);

// A locale's strftime date format (D_FMT, such as "%d/%m/%y") as a pattern ("dd/MM/yy").
std::string DatePatternOfStrftime(const std::string& format);

// Writes the date by the pattern: d, dd, ddd (abbreviated day name), dddd, m, mm, mmm
// (abbreviated month name), mmmm, y, yy, yyyy; month letters in either case.
std::string FormatDate(const DateValue& date, const std::string& pattern);

// The moment in local time by a strftime format ("%Y%m%d", "%d/%m/%Y %H:%M:%S"); at most 63
// characters.
std::string FormatLocalTime(std::time_t when, const char* format);

// Reads a day, month and year from the three digit groups of the text, in the order the pattern
// gives them (an empty pattern means "system"). Invalid unless they form a date.
DateValue ParseDate(const std::string& text, const std::string& pattern);

// ParseDate's day at 00:00 as a local std::tm (tm_isdst -1), or nullopt when it is invalid.
std::optional<std::tm> ParseDateDay(const std::string& text, const std::string& pattern);
