/*
 * Strips a typed text down to a sign, digits and marks, and rewrites the decimal mark of such a
 * number. What the first function returns passes the IsPlainNumber test of the second, so they can
 * be chained. Both work on characters and do not convert to a number, so no digit is lost to
 * rounding.
 */
#include "NumberText.h"

#include <langinfo.h>
#include <locale.h>
#include <cctype>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsMark(char c) { return c == '.' || c == ','; }

// The locale named by the first set variable, as the C library resolves LC_NUMERIC.
std::string NumberLocaleName() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset.
    if (value && *value) return value;
  }
  return "C";
}

std::string LocaleDecimalPoint() {
  // A separate locale object leaves the process's own locale untouched.
  locale_t locale = newlocale(LC_NUMERIC_MASK, NumberLocaleName().c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return ".";
  // Copied before freelocale, as the returned pointer belongs to the locale.
  std::string point = nl_langinfo_l(RADIXCHAR, locale);
  freelocale(locale);
  return point.empty() ? "." : point;
}

// Position of the decimal mark in a text of a sign, digits and marks; npos for none.
size_t DecimalMark(const std::string& value) {
  size_t last = value.find_last_of(".,");
  if (last == std::string::npos) return last;
  bool bothKinds = value.find('.') != std::string::npos && value.find(',') != std::string::npos;
  if (bothKinds) return last;
  // A mark that is both first and last of its kind stands alone: "1.234" has its decimal mark at
  // 1, while "1.234.567" has points at 1 and 5 and so none.
  return value.find(value[last]) == last ? last : std::string::npos;
}

bool IsPlainNumber(const std::string& value) {
  size_t start = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
  for (size_t i = start; i < value.size(); ++i)
    if (!IsDigit(value[i]) && !IsMark(value[i])) return false;
  return true;
}

}  // namespace

std::string f_RemoveNotNumericChars(const std::string& text) {
  std::string kept;
  bool digitSeen = false;
  bool signKept = false;
  for (char c : text) {
    if (IsDigit(c)) {
      digitSeen = true;
      kept += c;
    } else if (IsMark(c)) {
      kept += c;
    } else if (c == '-' && !digitSeen && !signKept) {
      signKept = true;
      // The sign goes to the front even past marks already kept: ".-5" becomes "-.5".
      kept.insert(kept.begin(), '-');
    }
  }
  return kept;
}

std::string f_FormatDecimalSeparator(const std::string& value, const std::string& separator) {
  if (!IsPlainNumber(value)) return value;
  const std::string mark = separator.empty() ? LocaleDecimalPoint() : separator;
  size_t decimal = DecimalMark(value);
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // "1.234,50" with "." as separator becomes "1234.50": the comma at 5 is replaced, the point
    // dropped. When the position is npos no index matches and all marks go.
    if (i == decimal)
      out += mark;
    else if (!IsMark(value[i]))
      out += value[i];
  }
  return out;
}
