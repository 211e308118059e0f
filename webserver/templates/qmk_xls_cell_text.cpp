/*
 * Formats spreadsheet values as text and holds the icon paths for them.
 */
#include "qmk_xls_cell_text.h"

#include <common/DateValue.h>

#include <cstdio>

const char* const kXlsTextIcon = "qmv/icons_o/16x16/text.png";
const char* const kXlsDateIcon = "qmv/icons_o/16x16/calendar.png";
const char* const kXlsNumberIcon = "qmv/icons_o/16x16/symbol_hash.png";
const char* const kXlsErrorIcon = "qmv/icons_o/16x16/error_red.png";
const char* const kXlsHeaderRowIcon = "qmv/icons_o/16x16/arrow_right.png";

std::string qmk_xls_date_text(const DateValue& date) {
  if (!date.IsValid()) return "";
  // A date such as 2024-03-15 takes 10 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
  return text;
}

std::string qmk_xls_number_text(const char* pattern, double value) {
  char text[64];
  // Output longer than 63 characters is cut, not overrun.
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}
