#pragma once
// A column record's conversion ("Convert fun"): what a cell becomes and how its text is read.
//   "Text"                        text
//   "Number (without decimals)"   a whole number; every "." and "," groups thousands
//   "Number|<mark>|<negative>"    <mark> "." or "," is the decimal mark, the other one groups
//                                 thousands; <negative> "-" a leading minus, "()" parentheses,
//                                 "CD" a trailing "D"/"DB" (negative) or "C"/"CR" (positive)
//   "Number|auto|auto"            the decimal mark as f_FormatDecimalSeparator finds it, and any
//                                 of the negative forms (a trailing minus too)
//   "Date|<pattern>"              a date read by ParseDate with the pattern ("dd/mm/yyyy")
// A leading minus is negative in every number form; blanks inside a number are dropped.

#include <optional>
#include <string>

struct XlsConversion {
  enum class Target { Same, Text, Number, Date, Unknown };

  // An empty text keeps the value as it is read (Same); a text of no known form is Unknown.
  static XlsConversion Parse(const std::string& text);

  // The number the text holds by this form (a Number target), or nullopt when it holds none.
  std::optional<double> ReadNumber(const std::string& text) const;

  Target target = Target::Same;
  bool whole = false;             // "Number (without decimals)"
  std::string mark = "auto";      // ".", "," or "auto"
  std::string negative = "auto";  // "-", "()", "CD" or "auto"
  std::string date_pattern;       // of a Date target
};
