#pragma once
// Lines of a CSV file with ";" (or another separator) between the values. Every value stands
// in double quotes and a quote inside it is doubled (RFC 4180), so quotes, separators and line
// breaks stay inside their field. A text that starts with "=", "+", "-", "@", a tab or a
// carriage return and is no number gets a leading apostrophe, so that spreadsheet programs
// show it instead of running it as a formula.

#include <string>
#include <vector>

// Written first, so that spreadsheet programs read the file as UTF-8.
inline constexpr const char* kCsvByteOrderMark = "\xEF\xBB\xBF";

// One value, quoted.
std::string CsvField(const std::string& value);
// The values quoted, joined with `separator` and ended with a line feed.
std::string CsvLine(const std::vector<std::string>& values, char separator = ';');
