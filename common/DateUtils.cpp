/*
 * Turns dates into text and back by patterns of day, month and year letters. To write, FormatDate
 * widens, cuts and lower-cases the pattern, then replaces each run of one letter by a field, and
 * falls back to the locale's own "%x" form when nothing comes out. To read, ParseDate reduces text
 * and pattern to slash-separated groups and pairs them by position. The locale is opened anew for
 * each call that needs it and freed on return, so nothing is kept between calls. A bad date
 * travels as an invalid DateValue, not as an error.
 */
#include "DateUtils.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "StationLocale.h"
#include "TextUtils.h"

namespace {

// The station's time locale (StationLocale), the C locale when it names none that this machine
// has; only a locale of a language has a short date pattern of its own.
class TimeLocale {
 public:
  TimeLocale() {
    const std::string name = StationLocale::Name();
    if (StationLocale::NamesALanguage(name)) locale_ = ::newlocale(LC_TIME_MASK, name.c_str(), locale_t(0));
    // Set from the handle, not the name: a language whose locale is not installed counts as no
    // language.
    language_ = locale_ != locale_t(0);
    if (!language_) locale_ = ::newlocale(LC_TIME_MASK, "C", locale_t(0));
  }
  ~TimeLocale() {
    if (locale_) ::freelocale(locale_);
  }
  // A copy would free the same locale handle twice.
  TimeLocale(const TimeLocale&) = delete;
  TimeLocale& operator=(const TimeLocale&) = delete;

  bool valid() const { return locale_ != locale_t(0); }
  bool has_language() const { return language_; }
  // The string copies the text at once, since the C library may overwrite its buffer or drop it
  // with the locale. Needs a valid handle; FormatDate gets here only after LocaleShortDatePattern
  // has checked valid().
  std::string Item(nl_item item) const { return ::nl_langinfo_l(item, locale_); }
  locale_t get() const { return locale_; }

 private:
  locale_t locale_ = locale_t(0);
  bool language_ = false;
};

// The strftime fields of D_FMT as day/month/year pattern letters.
std::string PatternOfField(char field) {
  switch (field) {
    case 'd':
      return "dd";
    case 'e':
      return "d";
    case 'm':
      return "MM";
    case 'y':
      return "yy";
    case 'Y':
      return "yyyy";
    case 'b':
    case 'h':
      return "MMM";
    case 'B':
      return "MMMM";
    case 'a':
      return "ddd";
    case 'A':
      return "dddd";
    // "%D" and "%F" are whole dates, so each gives a complete pattern rather than one field.
    case 'D':
      return "MM/dd/yy";
    case 'F':
      return "yyyy-MM-dd";
    case '%':
      return "%";
    default:
      // Fields that are not part of a date, such as "%H", leave nothing behind; the text around
      // them stays.
      return "";
  }
}

}  // namespace

std::string DatePatternOfStrftime(const std::string& format) {
  std::string pattern;
  // "%-d.%m.%Y" gives "d", ".", "MM", ".", "yyyy", so "d.MM.yyyy"; "%Ey" skips the E and gives
  // "yy".
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      pattern += format[i];
      continue;
    }
    // Flags, widths and the E/O modifiers do not change which field is meant; "-" (no
    // padding) only shortens the day and the month to one letter.
    bool unpadded = false;
    while (i + 1 < format.size() && std::string_view("-_0^#EO123456789").find(format[i + 1]) != std::string_view::npos)
      unpadded |= format[++i] == '-';
    // A format that ends inside a field, such as "%d/%-", keeps what was built so far.
    if (i + 1 >= format.size()) break;
    char field = format[++i];
    if (unpadded && (field == 'd' || field == 'm'))
      pattern += field == 'd' ? "d" : "M";
    else
      pattern += PatternOfField(field);
  }
  return pattern;
}

namespace {

// The station's short date pattern; "dd/MM/yyyy" for a station without a language.
std::optional<std::string> LocaleShortDatePattern(const TimeLocale& locale) {
  // Reached only when not even the C locale could be opened; the callers then use fallbacks that
  // need no locale.
  if (!locale.valid()) return std::nullopt;
  if (!locale.has_language()) return std::string("dd/MM/yyyy");
  return DatePatternOfStrftime(locale.Item(D_FMT));
}

bool IsDateLetter(char c) {
  // The cast keeps bytes above 127, as in UTF-8 text, from reaching tolower as negative values,
  // which it does not allow.
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == 'd' || lower == 'm' || lower == 'y';
}

// "yyyy. MM. dd." becomes "yyyy. MM. dd". A pattern without a date letter becomes empty, which
// sends FormatDate to its fallback.
std::string CutAfterLastDateLetter(std::string pattern) {
  while (!pattern.empty() && !IsDateLetter(pattern.back())) pattern.pop_back();
  return pattern;
}

// Short patterns that are widened to a four-digit year with two-digit day and month.
std::string WidenPattern(const std::string& pattern) {
  // The match is exact, letter case and separators included: "dd/MM/yy" is widened, "dd.MM.yy" and
  // "dd/mm/yy" are not.
  if (pattern == "d/M/yyyy" || pattern == "d/M/yy" || pattern == "dd/MM/yy") return "dd/MM/yyyy";
  if (pattern == "M/d/yyyy" || pattern == "M/d/yy" || pattern == "MM/dd/yy") return "MM/dd/yyyy";
  return pattern;
}

std::string Number(const char* format, int value) {
  // The longest int takes 11 characters, so both formats used here fit with the closing null.
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string DayName(const TimeLocale& locale, const DateValue& date, bool full) {
  if (!date.IsValid()) return "";
  // The day items follow one another from Sunday, as DayOfWeek counts from 0, so Wednesday is
  // DAY_1 + 3. The check above keeps the -1 of an invalid date from picking another item.
  return locale.Item((full ? DAY_1 : ABDAY_1) + date.DayOfWeek());
}

std::string MonthName(const TimeLocale& locale, const DateValue& date, bool full) {
  if (!date.IsValid()) return "";
  // Month() counts from 1 and MON_1 is January itself, hence the minus one.
  return locale.Item((full ? MON_1 : ABMON_1) + date.Month() - 1);
}

// Expects a lower-case letter. A run of any other length, such as "yyy" or "ddddd", writes
// nothing. An invalid date writes -1 for numbers and nothing for names, so "dd/mm/yyyy" gives
// "-1/-1/-1".
std::string FormatRun(const TimeLocale& locale, const DateValue& date, char letter, size_t run) {
  if (letter == 'd') {
    if (run == 1) return Number("%d", date.Day());
    if (run == 2) return Number("%02d", date.Day());
    if (run == 3 || run == 4) return DayName(locale, date, run == 4);
  } else if (letter == 'm') {
    if (run == 1) return Number("%d", date.Month());
    if (run == 2) return Number("%02d", date.Month());
    if (run == 3 || run == 4) return MonthName(locale, date, run == 4);
  } else if (letter == 'y') {
    int year = date.Year();
    // The year 2007 gives "7" for y, "07" for yy and "2007" for yyyy.
    if (run == 1) return Number("%d", date.IsValid() ? year % 10 : -1);
    if (run == 2) return Number("%02d", date.IsValid() ? year % 100 : -1);
    if (run == 4) return Number("%d", year);
  }
  return "";
}

// There is no quoting: every d, m or y in the pattern is taken as a field, even inside a word.
std::string FormatByPattern(const TimeLocale& locale, const DateValue& date, const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (!IsDateLetter(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    out += FormatRun(locale, date, c, run);
    i += run;
  }
  return out;
}

std::string FormatLocaleDefault(const TimeLocale& locale, const DateValue& date) {
  if (!date.IsValid()) return "";
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  tm.tm_year = date.Year() - 1900;
  tm.tm_mon = date.Month() - 1;
  tm.tm_mday = date.Day();
  // Filled in because a locale's "%x" may print the day name, and strftime does not work it out
  // from the date.
  tm.tm_wday = date.DayOfWeek();
  char text[128] = {};
  if (locale.valid())
    ::strftime_l(text, sizeof text, "%x", &tm, locale.get());
  else
    std::strftime(text, sizeof text, "%x", &tm);
  return text;
}

// Leading decimal digits; large numbers are capped so that they stay invalid.
int LeadingNumber(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // Capping at each digit keeps the product at 10,000,009 or less, so long digit strings cannot
    // overflow an int.
    value = std::min(value * 10 + (c - '0'), 1000000);
  }
  return value;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "yyyy. MM. dd" becomes "yyyy/ MM/ dd": a separator turns into a slash, and blanks stay for
// ParseDate to trim.
std::string ParsePattern(const std::string& pattern) {
  std::string out = pattern;
  for (char& c : out)
    if (!IsDateLetter(c) && c != ' ') c = '/';
  // One left-to-right pass, as the stored patterns were always read.
  std::string collapsed;
  // Slashes are taken in pairs, so two become one, but three or four leave two.
  for (size_t i = 0; i < out.size(); ++i) {
    collapsed += out[i];
    if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') ++i;
  }
  return collapsed;
}

}  // namespace

std::string ResolveDateFormat(const std::string& name) {
  if (name != "system") return name;
  std::optional<std::string> pattern = LocaleShortDatePattern(TimeLocale());
  // The pattern is cut but not widened: a locale date of "%d/%m/%y" gives "dd/MM/yy" here, though
  // FormatDate writes it with a four-digit year.
  return pattern ? CutAfterLastDateLetter(*pattern) : "dd/MM/yyyy";
}

std::string FormatDate(const DateValue& date, const std::string& pattern) {
  TimeLocale locale;
  std::string out;
  // Asked for even when the caller brings a pattern, since it also tells whether the locale can
  // supply day and month names.
  if (std::optional<std::string> localePattern = LocaleShortDatePattern(locale)) {
    std::string used = pattern == "system" ? *localePattern : pattern;
    // Widening comes first because its patterns have a capital M; lower-casing comes last because
    // FormatRun knows only small letters.
    used = ToLowerAscii(CutAfterLastDateLetter(WidenPattern(used)));
    out = FormatByPattern(locale, date, used);
  }
  return out.empty() ? FormatLocaleDefault(locale, date) : out;
}

// "5.3.24" with "dd.MM.yyyy" gives the groups 5, 3 and 24, which are read as 5 March 2024.
DateValue ParseDate(const std::string& text, const std::string& pattern) {
  std::string digits = text;
  for (char& c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) c = '/';
  std::string used = pattern.empty() || pattern == "system" ? ResolveDateFormat("system") : pattern;
  std::vector<std::string> values;
  std::vector<std::string> fields;
  SplitString("/", digits, values);
  SplitString("/", ParsePattern(used), fields);
  // Exactly three groups are required, which also makes values[i] below valid for each i under 3.
  if (values.size() != 3) return {};
  int day = 0, month = 0, year = 0;
  bool hasDay = false, hasMonth = false, hasYear = false;
  for (size_t i = 0; i < fields.size() && i < 3; ++i) {
    std::string field = ToLowerAscii(Trim(fields[i]));
    int value = LeadingNumber(values[i]);
    // Only the first letter counts, so "d" and "dd" read alike. With three fields at most, a
    // repeated kind leaves another one missing and the date invalid.
    if (field.rfind('d', 0) == 0) {
      day = value;
      hasDay = true;
    } else if (field.rfind('m', 0) == 0) {
      month = value;
      hasMonth = true;
    } else if (field.rfind('y', 0) == 0) {
      // Two-digit years all fall in this century: 24 is 2024 and 99 is 2099.
      year = value < 100 ? value + 2000 : value;
      hasYear = true;
    }
  }
  if (!hasDay || !hasMonth || !hasYear) return {};
  // The constructor has the last word and turns days such as 31 April into an invalid value.
  return DateValue(year, month, day);
}

std::string FormatLocalTime(std::time_t when, const char* format) {
  // localtime_r writes into this local struct, so threads do not share a result as they would with
  // localtime.
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[64] = {};
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::optional<std::tm> ParseDateDay(const std::string& text, const std::string& pattern) {
  const DateValue date = ParseDate(text, pattern);
  if (!date.IsValid()) return std::nullopt;
  std::tm day{};
  day.tm_year = date.Year() - 1900;
  day.tm_mon = date.Month() - 1;
  day.tm_mday = date.Day();
  // Lets mktime find out whether daylight saving time applies on that day. tm_wday and tm_yday
  // stay 0 until mktime fills them in.
  day.tm_isdst = -1;
  return day;
}
