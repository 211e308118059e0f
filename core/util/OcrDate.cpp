/*
 * Parses a date text, corrects the century of a two-digit year, checks the year range and writes
 * the date in the output format. The correction comes before the range check, so the shifted year
 * is the one tested.
 */
#include "OcrDate.h"

#include <common/DateUtils.h>
#include <common/TextUtils.h>

#include <cctype>

namespace {

// True when no digit group of the text is longer than two digits, so the year has two.
bool HasShortYear(const std::string& text) {
  size_t run = 0;
  for (char c : text) {
    // "12.03.85" never exceeds a run of two; "12.03.1985" reaches three.
    run = std::isdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run > 2) return false;
  }
  return true;
}

DateValue ReadDate(const std::string& text, const std::string& format, int max_year) {
  DateValue date = ParseDate(TrimBlanks(text), format);
  // With max_year 2030, "01.02.85" read as 2085 becomes 1985, while a written-out 2085 stays and
  // fails the range check.
  if (date.IsValid() && date.Year() > max_year && HasShortYear(text))
    date = DateValue(date.Year() - 100, date.Month(), date.Day());
  return date;
}

}  // namespace

std::string f_ocr_todate(const std::string& text, int /*flag*/, int min_year, int max_year,
                         const std::string& input_format, const std::string& output_format, DateValue* date,
                         int* converted) {
  DateValue read = ReadDate(text, input_format, max_year);
  bool inRange = read.IsValid() && read.Year() >= min_year && read.Year() <= max_year;
  if (date) *date = inRange ? read : DateValue();
  if (converted) *converted = inRange ? 1 : 0;
  return inRange ? FormatDate(read, ResolveDateFormat(output_format)) : text;
}
