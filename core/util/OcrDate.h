#pragma once
// A typed or read date text brought to the client's date format.

#include <common/DateValue.h>

#include <string>

// Reads the text, without surrounding blanks, by `input_format` (common's ParseDate: three digit groups in the
// pattern's order) and writes it by `output_format`. A year written with two digits is taken in the 2000s, or in the
// 1900s when that is past `max_year`. When the text is not a date or its year lies outside min_year..max_year the text
// is returned unchanged, *date is invalid and *converted 0. `flag` is kept for callers; `date` and `converted` may be
// null.
std::string f_ocr_todate(const std::string& text, int flag, int min_year, int max_year, const std::string& input_format,
                         const std::string& output_format, DateValue* date, int* converted);
