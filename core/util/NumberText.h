#pragma once
// Texts of numeric and amount fields: what is kept of a typed or read number, and its
// decimal separator.

#include <string>

// The digits of the text with its "." and "," marks, and a "-" written before the first
// digit ("-1.234,50 €" → "-1.234,50"); everything else is dropped.
std::string f_RemoveNotNumericChars(const std::string& text);

// The number with `separator` as its decimal separator and without thousands marks. The
// decimal mark is the last "." or "," when both kinds appear, or the only mark when it
// appears once; a mark repeated alone groups thousands ("1.234.567"). An empty separator
// means the decimal point of the number locale (LC_ALL, LC_NUMERIC, LANG), else ".".
// A text that holds anything but a sign, digits and marks is returned unchanged.
std::string f_FormatDecimalSeparator(const std::string& value, const std::string& separator);
