#pragma once
// Spreadsheet dates: a date is a number of days (the fraction the time of day) counted in one
// of two date systems, and a number is shown as a date when its number format says so.

#include <common/DateValue.h>

#include <string>

// True for the built-in date and time formats (ids 14-22 and 45-47), and for a format text
// that holds a day, month, year, hour or second code (d, m, y, h, s in either case) outside
// its quoted parts, its escaped characters ("\x", "_x", "*x") and its bracketed sections
// ("[Red]", "[$€-2]"). "General", "0.00" and currency formats are not dates.
bool IsExcelDateFormat(int format_id, const std::string& format_text);

// The date and time of a day number, to the nearest second: in the 1900 system day 1 is
// 1 January 1900 and day 60 the 29 February 1900 that never was (invalid, as are negative
// days and days past 9999); in the 1904 system day 0 is 1 January 1904. A number below 1 in
// the 1900 system is a time of day alone, dated 31 December 1899.
DateValue ExcelSerialToDate(double serial, bool date1904);

// The day number of a date and time in the 1900 system (the inverse of ExcelSerialToDate).
double ExcelDateToSerial(const DateValue& date);
