#include "ZoneValue.h"

#include "job/C_Varnex_Shared_Type_DataField.h"
#include "util/NumberText.h"
#include "util/OcrDate.h"

#include <common/DateUtils.h>
#include <common/RegExpMatch.h>
#include <common/TextUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!TrimBlanks(line).empty()) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < lines.size(); ++i) text += (text.empty() ? "" : "\n") + lines[i];
  return text;
}

// "all", "first", "last", "intermedian" (the lines between the first and the last) or a
// line number 2 to 5; an unknown choice keeps every line.
std::string CapturedLines(const std::string& text, const std::string& choice) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) return "";
  if (choice == "first") return lines.front();
  if (choice == "last") return lines.back();
  if (choice == "intermedian") return Join(lines, 1, lines.size() - 1);
  const int number = std::atoi(choice.c_str());
  if (number >= 2 && number <= 5) return Join(lines, static_cast<size_t>(number - 1), static_cast<size_t>(number));
  return Join(lines, 0, lines.size());
}

std::string RemoveStrings(std::string text, const std::string& list) {
  std::vector<std::string> strings;
  SplitString("|", list, strings);
  for (const std::string& s : strings) {
    if (s.empty()) continue;
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at)) text.erase(at, s.size());
  }
  return text;
}

std::string FirstMatch(const std::string& expression, const std::string& text) {
  RegExpTest test = RegExpMatchChecked(expression, text);
  return test.result == RegExpTest::Result::Match ? test.match : "";
}

// The date pattern of "dateformat" ("system" the locale's; the Buddhist calendar is written
// day, month, year).
std::string DatePattern(const std::string& format) {
  if (format.empty() || format == "system") return ResolveDateFormat("system");
  if (format == "Buddhist calendar") return "dd/MM/yyyy";
  return format;
}

std::string FindDate(const std::string& text, const std::string& format) {
  const std::string found = FirstMatch("\\d{1,4}[/.\\-]\\d{1,2}[/.\\-]\\d{1,4}", text);
  if (found.empty()) return "";
  const std::string pattern = DatePattern(format);
  const bool buddhist = format == "Buddhist calendar";
  DateValue date;
  int converted = 0;
  f_ocr_todate(found, 0, 1900, buddhist ? 2800 : 2200, pattern, pattern, &date, &converted);
  if (!converted) return "";
  if (buddhist) date = DateValue(date.Year() - 543, date.Month(), date.Day());
  return FormatDate(date, pattern);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the amount token is negative by the "negativeformat" index: 0 "-" on either side,
// 1 on the left, 2 on the right, 3 in round brackets, 4 a "C" after it, 5 "CR" after it.
bool IsNegative(const std::string& token, int format) {
  const bool left = token.find('-') != std::string::npos && token.find('-') < token.find_first_of("0123456789");
  const bool right = EndsWith(token, "-");
  switch (format) {
    case 1:
      return left;
    case 2:
      return right;
    case 3:
      return token.front() == '(' && token.back() == ')';
    case 4:
      return EndsWith(token, "C") && !EndsWith(token, "CR");
    case 5:
      return EndsWith(token, "CR");
    default:
      return left || right;
  }
}

// The decimal separator the value is written with: "," or "." as chosen, else `fallback`
// ("" is the number locale's).
std::string OutputSeparator(const std::string& chosen, const std::string& fallback) {
  return chosen == "," || chosen == "." ? chosen : fallback;
}

std::string Digits(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits;
}

std::string FindAmount(const std::string& text, const std::string& kind, const C_Varnex_Shared_Type_DataField& f) {
  // The first number that carries a decimal mark, else the first number.
  const char* token_expression = "\\(?-?\\d[\\d.,]*(?:CR|C|-)?\\)?";
  std::string token = FirstMatch("\\(?-?\\d[\\d.,]*[.,]\\d+(?:CR|C|-)?\\)?", text);
  if (token.empty()) token = FirstMatch(token_expression, text);
  if (token.empty()) return "";
  const bool negative = IsNegative(token, std::atoi(f.get_property("negativeformat", "0").c_str()));
  const std::string chosen = f.get_property("decimalseparator");
  std::string number = f_RemoveNotNumericChars(token);
  number.erase(std::remove(number.begin(), number.end(), '-'), number.end());
  std::string value;
  if (kind == zone_kind::kAmountPoint) {
    number.erase(std::remove(number.begin(), number.end(), ','), number.end());
    value = f_FormatDecimalSeparator(number, OutputSeparator(chosen, "."));
  } else if (kind == zone_kind::kAmountComma) {
    number.erase(std::remove(number.begin(), number.end(), '.'), number.end());
    std::replace(number.begin(), number.end(), ',', '.');
    value = f_FormatDecimalSeparator(number, OutputSeparator(chosen, ","));
  } else if (kind == zone_kind::kAmount2 || kind == zone_kind::kAmount3 || kind == zone_kind::kAmount4) {
    const size_t decimals = kind == zone_kind::kAmount2 ? 2 : kind == zone_kind::kAmount3 ? 3 : 4;
    std::string digits = Digits(number);
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    value = digits.substr(0, digits.size() - decimals) + OutputSeparator(chosen, ".") +
            digits.substr(digits.size() - decimals);
  } else {
    value = f_FormatDecimalSeparator(number, OutputSeparator(chosen, ""));
  }
  return negative ? "-" + value : value;
}

// Spanish and European tax numbers: an optional two-letter country prefix, then a letter and
// seven digits and a check character, or eight digits and a letter.
std::string FindTaxId(const std::string& text) {
  std::string upper;
  for (char c : text)
    if (c != '-' && c != '.') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return FirstMatch("\\b(?:[A-Z]{2})?(?:[A-Z]\\d{7}[A-Z0-9]|\\d{8}[A-Z])\\b", upper);
}

// A mask: "9" and "D" a digit, "A" a letter, "N" a letter or a digit, "°" one or more of
// what stands before it; any other character stands for itself.
std::string MaskExpression(const std::string& mask) {
  std::string expression;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (mask.compare(i, 2, "°") == 0) {
      expression += "+";
      ++i;
    } else if (c == '9' || c == 'D') {
      expression += "\\d";
    } else if (c == 'A') {
      expression += "\\p{L}";
    } else if (c == 'N') {
      expression += "[\\p{L}\\d]";
    } else if (std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80)) {
      expression += c;
    } else {
      expression += std::string("\\") + c;
    }
  }
  return expression;
}

std::string FindByKind(const std::string& text, const C_Varnex_Shared_Type_DataField& field) {
  std::string kind = field.SearchType();
  if (kind.empty()) kind = zone_kind::kAnyText;
  if (kind == zone_kind::kDate) return FindDate(text, field.DateFormat());
  if (kind == zone_kind::kNumber) return FirstMatch("\\d+", text);
  if (kind == zone_kind::kTaxId) return FindTaxId(text);
  if (kind == zone_kind::kMask) {
    const std::string mask = field.get_property("searchmask");
    return mask.empty() ? text : FirstMatch(MaskExpression(mask), text);
  }
  if (kind == zone_kind::kAmount || kind == zone_kind::kAmountPoint || kind == zone_kind::kAmountComma ||
      kind == zone_kind::kAmount2 || kind == zone_kind::kAmount3 || kind == zone_kind::kAmount4)
    return FindAmount(text, kind, field);
  return text;  // any text; a list value is checked against its list by validation
}

std::string ApplySpacing(std::string value, const C_Varnex_Shared_Type_DataField& field) {
  const bool spaces = field.AllowSpaces() != "false";
  if (field.AllowCarriageReturns() == "false") std::replace(value.begin(), value.end(), '\n', ' ');
  if (!spaces) value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
  return TrimBlanks(value);
}

}  // namespace

std::string CaptureZoneValue(const std::string& read_text, const C_Varnex_Shared_Type_DataField& field) {
  std::string text = CapturedLines(read_text, field.CaptureLine());
  text = RemoveStrings(text, field.get_property("removestring"));
  const std::string expression = field.get_property("regexp");
  if (!expression.empty()) text = FirstMatch(expression, text);
  if (text.empty()) return "";
  return ApplySpacing(FindByKind(text, field), field);
}

std::string ZoneCharacterSet(const C_Varnex_Shared_Type_DataField& field) {
  std::string set = field.Charset();
  if (set.rfind("hand:", 0) == 0) set.erase(0, 5);
  return set == "*" ? "" : set;
}
