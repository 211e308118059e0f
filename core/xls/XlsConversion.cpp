/*
 * Parses a column's conversion text into a target with its options, and reads numbers out of cell
 * texts by those options. ReadNumber runs in a fixed order: the sign comes off first, then the
 * blanks, then the marks are normalised to a "." as decimal mark, and only then are the digits
 * parsed. A text that still holds anything else by then gives no number rather than a partial one.
 */
#include "XlsConversion.h"

#include "util/NumberText.h"

#include <common/TextUtils.h>

#include <charconv>
#include <vector>

namespace {

bool EndsWithNoCase(const std::string& text, const char* end) {
  std::string tail = end;
  return text.size() >= tail.size() && EqualNoCase(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// Takes the sign off the text by the negative form.
void TakeSign(std::string& text, const std::string& form, bool& negative) {
  negative = false;
  auto strip = [&](std::size_t front, std::size_t back) {
    text = TrimBlanks(text.substr(front, text.size() - front - back));
  };
  // In "auto" the parentheses are tried first, then the letters, then a trailing minus.
  if ((form == "()" || form == "auto") && text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    negative = true;
    strip(1, 1);
  } else if (form == "CD" || form == "auto") {
    for (const char* suffix : {"DB", "CR", "D", "C"}) {
      if (!EndsWithNoCase(text, suffix)) continue;
      negative = suffix[0] == 'D';
      strip(0, std::string(suffix).size());
      break;
    }
  }
  if (!negative && form == "auto" && !text.empty() && text.back() == '-') {
    negative = true;
    strip(0, 1);
  }
  // A second sign is left in place, so "(-5)" fails in ParseDigits instead of giving a number.
  if (!negative && !text.empty() && text.front() == '-') {
    negative = true;
    strip(1, 0);
  } else if (!text.empty() && text.front() == '+') {
    strip(1, 0);
  }
}

std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || text[i] == '\t') continue;
    if (text.compare(i, 2, "\xc2\xa0") == 0) {  // a no-break space
      // The blank takes two bytes in UTF-8: this step and the loop's own pass both.
      ++i;
      continue;
    }
    kept += text[i];
  }
  return kept;
}

// The digits with one "." as the decimal mark, by the form's mark.
std::string Normalise(std::string digits, const std::string& mark, bool whole) {
  auto drop = [&](char c) { std::erase(digits, c); };
  if (whole) {
    drop('.');
    drop(',');
  } else if (mark == ".") {
    drop(',');
  } else if (mark == ",") {
    // The grouping dots must go before the commas turn into dots: "1.234,50" becomes "1234,50",
    // then "1234.50".
    drop('.');
    for (char& c : digits)
      if (c == ',') c = '.';
  } else {
    digits = f_FormatDecimalSeparator(digits, ".");
  }
  return digits;
}

std::optional<double> ParseDigits(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find_first_of("0123456789") == std::string::npos)
    return std::nullopt;
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at a second dot, so "1.2.3" leaves ".3" unread and is refused.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

XlsConversion XlsConversion::Parse(const std::string& text) {
  XlsConversion conversion;
  std::vector<std::string> parts;
  SplitString("|", text, parts);
  // The defaults stand for an empty text: Same, with "auto" as mark and sign form.
  if (text.empty()) return conversion;
  if (text == "Text") {
    conversion.target = Target::Text;
  } else if (text == "Number (without decimals)") {
    conversion.target = Target::Number;
    conversion.whole = true;
  } else if (parts.size() == 3 && parts[0] == "Number" && (parts[1] == "." || parts[1] == "," || parts[1] == "auto") &&
             (parts[2] == "-" || parts[2] == "()" || parts[2] == "CD" || parts[2] == "auto")) {
    conversion.target = Target::Number;
    conversion.mark = parts[1];
    conversion.negative = parts[2];
  } else if (parts.size() == 2 && parts[0] == "Date" && !parts[1].empty()) {
    conversion.target = Target::Date;
    conversion.date_pattern = parts[1];
  } else {
    // Matching is exact, case included, so "text" ends up here.
    conversion.target = Target::Unknown;
  }
  return conversion;
}

// With mark "," and form "()", "(1.234,50)" loses its parentheses, becomes "1234.50" and returns
// -1234.5.
std::optional<double> XlsConversion::ReadNumber(const std::string& text) const {
  std::string body = TrimBlanks(text);
  bool is_negative = false;
  TakeSign(body, negative, is_negative);
  std::optional<double> value = ParseDigits(Normalise(WithoutBlanks(body), mark, whole));
  if (!value) return std::nullopt;
  return is_negative ? -*value : *value;
}
