#pragma once
// The texts and icons with which the spreadsheet mapping's sheet view and preview show a
// value: dates "%Y-%m-%d", numbers with four decimals, one icon per kind of value.

#include <string>

class DateValue;

extern const char* const kXlsTextIcon;
extern const char* const kXlsDateIcon;
extern const char* const kXlsNumberIcon;
extern const char* const kXlsErrorIcon;
extern const char* const kXlsHeaderRowIcon;

// "2024-03-15"; empty for an invalid date.
std::string qmk_xls_date_text(const DateValue& date);
// The number printed with the printf pattern (one double conversion).
std::string qmk_xls_number_text(const char* pattern, double value);
