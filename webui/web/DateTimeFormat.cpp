/*
 * Writes and reads dates and times by a pattern. Both directions cut the pattern into pieces with
 * nextPiece, so they agree on what is a token and what is literal text: format turns each token
 * into text, while parse consumes matching input for each one and fails at the first mismatch.
 * Both scan the pattern beforehand for an AM/PM marker, because the marker changes what an hour
 * means and may stand after it. No state is kept between calls.
 */
#include "DateTimeFormat.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace webui {
namespace {

// Day and month names of one language; short forms are given, as they are not always the
// first three bytes (UTF-8).
struct Names {
  std::array<std::string_view, 12> months, shortMonths;
  std::array<std::string_view, 7> days, shortDays;  // Monday first
};

constexpr Names kEnglish = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
};

constexpr Names kSpanish = {
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
     "diciembre"},
    {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"},
    {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"},
    {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"},
};

// By the language part of a locale name ("es", "es-ES", "es_AR"); English otherwise.
const Names& namesFor(const std::string& locale) {
  // Without a separator the search gives npos and the whole name is the language; an empty locale
  // therefore falls through to English.
  std::string language = locale.substr(0, locale.find_first_of("-_"));
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return language == "es" ? kSpanish : kEnglish;
}

bool isTokenLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 'z';
}
bool isDateLetter(char c) { return c == 'd' || c == 'M' || c == 'y'; }

// One piece of a pattern: a token (letter repeated, or AP/ap) or literal text.
struct Piece {
  std::string token;
  std::string literal;
};

// Splits the pattern at position i into its next piece.
Piece nextPiece(const std::string& pattern, std::size_t& i) {
  // Needs i < pattern.size(). Every path moves i forward by at least one, which is what ends the
  // callers' loops.
  char c = pattern[i];
  if (c == '\'') {
    Piece piece;
    ++i;
    // Two quotes in a row outside quoted text stand for one quote character.
    if (i < pattern.size() && pattern[i] == '\'') {
      ++i;
      piece.literal = "'";
      return piece;
    }
    while (i < pattern.size()) {
      // Inside quoted text a doubled quote is a quote character and does not end the text:
      // 'o''clock' gives o'clock. If the closing quote is absent, the text runs to the end of the
      // pattern.
      if (pattern[i] == '\'' && i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        piece.literal += '\'';
        i += 2;
      } else if (pattern[i] == '\'') {
        ++i;
        break;
      } else {
        piece.literal += pattern[i++];
      }
    }
    return piece;
  }
  // The first letter alone decides the case of the marker, so "Ap" counts as "AP".
  if ((c == 'A' || c == 'a') && i + 1 < pattern.size() && (pattern[i + 1] == 'P' || pattern[i + 1] == 'p')) {
    i += 2;
    return {c == 'A' ? "AP" : "ap", {}};
  }
  // A lone "a" or "A" is the AM/PM marker too, in capitals.
  if (c == 'A' || c == 'a') {
    ++i;
    return {"AP", {}};
  }
  if (isTokenLetter(c)) {
    std::size_t start = i;
    // The longest run taken as one token; a longer run is split, so "HHH" becomes "HH" and then
    // "H".
    std::size_t most = c == 'y' ? 4 : c == 'z' ? 3 : (c == 'd' || c == 'M') ? 4 : 2;
    while (i < pattern.size() && pattern[i] == c && i - start < most) ++i;
    std::string token = pattern.substr(start, i - start);
    // A run of one or three "y" is no token and stands as literal text.
    if (c == 'y' && token.size() != 2 && token.size() != 4) return {{}, token};
    // "zz" is treated as "z", milliseconds without padding.
    if (c == 'z' && token.size() == 2) token = "z";
    return {token, {}};
  }
  ++i;
  return {{}, std::string(1, c)};
}

// Goes through nextPiece rather than searching for letters, so an "a" inside quoted text is not
// taken for a marker.
bool hasAmPm(const std::string& pattern) {
  for (std::size_t i = 0; i < pattern.size();) {
    std::string token = nextPiece(pattern, i).token;
    if (token == "AP" || token == "ap") return true;
  }
  return false;
}

std::string padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Hours 0 and 12 both give 12, and 13 gives 1.
int twelveHour(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Name tokens index the tables with the field minus one, so month must be 1 to 12 and dayOfWeek 1
// to 7 when such a token is used. An "h" is written on the 12-hour clock only if amPm is set; "H"
// ignores it.
std::string tokenText(const std::string& token, const DateTimeFormat::Fields& f, bool amPm, const Names& names) {
  if (token == "d") return std::to_string(f.day);
  if (token == "dd") return padded(f.day, 2);
  if (token == "ddd") return std::string(names.shortDays[f.dayOfWeek - 1]);
  if (token == "dddd") return std::string(names.days[f.dayOfWeek - 1]);
  if (token == "M") return std::to_string(f.month);
  if (token == "MM") return padded(f.month, 2);
  if (token == "MMM") return std::string(names.shortMonths[f.month - 1]);
  if (token == "MMMM") return std::string(names.months[f.month - 1]);
  if (token == "yy") return padded(f.year % 100, 2);
  if (token == "yyyy") return padded(f.year, 4);
  if (token == "h") return std::to_string(amPm ? twelveHour(f.hour) : f.hour);
  if (token == "hh") return padded(amPm ? twelveHour(f.hour) : f.hour, 2);
  if (token == "H") return std::to_string(f.hour);
  if (token == "HH") return padded(f.hour, 2);
  if (token == "m") return std::to_string(f.minute);
  if (token == "mm") return padded(f.minute, 2);
  if (token == "s") return std::to_string(f.second);
  if (token == "ss") return padded(f.second, 2);
  if (token == "z") return std::to_string(f.msec);
  if (token == "zzz") return padded(f.msec, 3);
  if (token == "AP") return f.hour < 12 ? "AM" : "PM";
  if (token == "ap") return f.hour < 12 ? "am" : "pm";
  return token;
}

// Reads between least and most digits at position i.
std::optional<int> readNumber(std::string_view text, std::size_t& i, std::size_t least, std::size_t most) {
  // Stopping at most digits lets tokens follow each other without a separator: "20240315" read by
  // yyyyMMdd gives 2024, 03 and 15. On failure i may already have moved, which is harmless as
  // parse then gives up. With at most four digits the value cannot overflow.
  std::size_t start = i;
  int value = 0;
  while (i < text.size() && i - start < most && std::isdigit(static_cast<unsigned char>(text[i])))
    value = value * 10 + (text[i++] - '0');
  if (i - start < least) return std::nullopt;
  return value;
}

bool startsWithWord(std::string_view text, std::size_t i, std::string_view word) {
  // Needs i <= text.size(), as the unsigned subtraction would wrap otherwise.
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[i + k])) != std::tolower(static_cast<unsigned char>(word[k])))
      return false;
  return true;
}

// Reads a month or day name; the 1-based index.
template <std::size_t N>
std::optional<int> readName(std::string_view text, std::size_t& i, const std::array<std::string_view, N>& names) {
  for (std::size_t k = 0; k < N; ++k) {
    std::string_view word = names[k];
    if (!startsWithWord(text, i, word)) continue;
    i += word.size();
    return static_cast<int>(k) + 1;
  }
  return std::nullopt;
}

bool readToken(std::string_view text, std::size_t& i, const std::string& token, DateTimeFormat::Fields& f, bool& pm,
               const Names& names) {
  std::optional<int> value;
  std::size_t width = token.size();
  if (token == "MMM" || token == "MMMM") {
    value = readName(text, i, token == "MMMM" ? names.months : names.shortMonths);
    if (value) f.month = *value;
    return value.has_value();
  }
  // A day name has to be present but is not stored, so it is not compared with the date that was
  // read.
  if (token == "ddd" || token == "dddd")
    return readName(text, i, token == "dddd" ? names.days : names.shortDays).has_value();
  if (token == "AP" || token == "ap") {
    // Only noted here, since the hour may come later in the text; parse joins the two at the end.
    if (startsWithWord(text, i, "pm"))
      pm = true;
    else if (!startsWithWord(text, i, "am"))
      return false;
    i += 2;
    return true;
  }
  // For the other tokens a single letter takes one or two digits and a double one exactly two: "7"
  // matches "d" but not "dd".
  if (token == "yyyy")
    value = readNumber(text, i, 4, 4);
  else if (token == "zzz")
    value = readNumber(text, i, 3, 3);
  else if (token == "z")
    value = readNumber(text, i, 1, 3);
  else
    value = readNumber(text, i, width == 1 ? 1 : 2, 2);
  if (!value) return false;
  // The first letter is enough here because month names, day names and markers have already
  // returned.
  switch (token[0]) {
    case 'd':
      f.day = *value;
      break;
    case 'M':
      f.month = *value;
      break;
    case 'y':
      // Two-digit years all fall in 2000 to 2099, so "99" is 2099.
      f.year = token == "yy" ? 2000 + *value : *value;
      break;
    case 'h':
    case 'H':
      f.hour = *value;
      break;
    case 'm':
      f.minute = *value;
      break;
    case 's':
      f.second = *value;
      break;
    case 'z':
      f.msec = *value;
      break;
  }
  return true;
}

}  // namespace

std::string DateTimeFormat::format(const Fields& fields, const std::string& pattern, bool hasDate, bool hasTime,
                                   const std::string& locale) {
  const Names& names = namesFor(locale);
  bool amPm = hasAmPm(pattern);
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    Piece piece = nextPiece(pattern, i);
    if (piece.token.empty()) {
      out += piece.literal;
      continue;
    }
    bool dateToken = isDateLetter(piece.token[0]);
    // The marker's "A" or "a" is not a date letter, so it counts as a time token. Literal text is
    // written whichever parts are present.
    if ((dateToken && !hasDate) || (!dateToken && !hasTime)) continue;
    out += tokenText(piece.token, fields, amPm, names);
  }
  return out;
}

std::optional<DateTimeFormat::Fields> DateTimeFormat::parse(const std::string& text, const std::string& pattern,
                                                            const std::string& locale) {
  const Names& names = namesFor(locale);
  Fields fields;
  fields.year = 2000;
  fields.month = 1;
  fields.day = 1;
  bool pm = false;
  bool amPm = hasAmPm(pattern);
  std::size_t at = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    Piece piece = nextPiece(pattern, i);
    if (piece.token.empty()) {
      // at never passes the end of the text, so compare does not throw; text that is too short
      // simply compares unequal.
      if (text.compare(at, piece.literal.size(), piece.literal) != 0) return std::nullopt;
      at += piece.literal.size();
      continue;
    }
    if (!readToken(text, at, piece.token, fields, pm, names)) return std::nullopt;
  }
  // Text left over after the pattern is a mismatch too.
  if (at != text.size()) return std::nullopt;
  if (amPm) {
    if (fields.hour < 1 || fields.hour > 12) return std::nullopt;
    // The remainder maps 12 to 0 before the half day is added: 12 AM becomes 0, 12 PM becomes 12
    // and 3 PM becomes 15.
    fields.hour = fields.hour % 12 + (pm ? 12 : 0);
  }
  return fields;
}

}  // namespace webui
