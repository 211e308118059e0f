/*
 * Turns what the user typed or a script stored into values, icons, colours and short texts for the
 * data-entry form, working on strings and numbers alone. An amount goes through AmountValue, which
 * tries it as an expression and falls back to plain number cleaning when it has no operator. A
 * stored OCR confidence becomes a number, then a level, and the level picks both the icon and the
 * tooltip pattern. Patterns with "%s" or "%d" are completed by Filled and FilledNumber. The
 * functions share no changing state; their lookup tables are constants built on first use, so
 * calls may come in any order.
 */
#include "varn_inputform_rules.h"

#include <core/util/NumberText.h>
#include <core/util/Parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

// Strips spaces and tabs from both ends, but not line breaks; a text of nothing but blanks gives
// an empty string.
std::string TrimmedBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Number of UTF-8 characters and the byte offset of the n-th one.
std::size_t Utf8Length(const std::string& text) {
  // In UTF-8 the second and later bytes of a character have the form 10xxxxxx. Counting the bytes
  // that lack it counts characters, so "ñ", two bytes long, counts once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Cuts before the first byte of the character that would be one too many, so a multi-byte
// character is never split. For "año" and 2, the count reaches 2 at byte 3 and the result is the
// three bytes of "añ". A text with no more characters than asked comes back whole.
std::string Utf8Prefix(const std::string& text, std::size_t characters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == characters) return text.substr(0, i);
    ++count;
  }
  return text;
}

}  // namespace

bool varn_inputform_rules::HasExpressionOperator(const std::string& text) {
  const std::string trimmed = TrimmedBlanks(text);
  if (trimmed.size() < 2) return false;
  // The search starts at index 1 of the trimmed text: "-5" is no expression, while "5-3" and
  // "-5-3" are.
  return trimmed.find_first_of("+-*/", 1) != std::string::npos;
}

// Writes `result` only when it returns `evaluated`; on the other two outcomes the caller's string
// keeps what it had.
varn_inputform_rules::Expression varn_inputform_rules::EvaluateAmount(const std::string& text, int decimals,
                                                                      const std::string& separator,
                                                                      std::string& result) {
  if (!HasExpressionOperator(text)) return Expression::none;
  double value = 0;
  try {
    value = Parser::evaluate(text);
  } catch (const ParserError&) {
    // A text the parser rejects is an ordinary outcome here, not a failure of the form; exceptions
    // of other types still reach the caller.
    return Expression::invalid;
  }
  // Infinity and NaN would otherwise be printed as words such as "inf" and stored as the amount.
  if (!std::isfinite(value)) return Expression::invalid;
  char buffer[64];
  // `decimals` fills the "*" of the format, so 2.5 with 2 decimals is printed as "2.50" before the
  // separator is applied.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  result = f_FormatDecimalSeparator(buffer, separator);
  return Expression::evaluated;
}

std::string varn_inputform_rules::AmountValue(const std::string& text, int decimals, const std::string& separator) {
  std::string result;
  // A failed expression returns the typed text untouched, blanks included, and skips the number
  // cleaning, which could turn it into a different number. Text without an operator leaves the
  // switch and is cleaned below.
  switch (EvaluateAmount(text, decimals, separator, result)) {
    case Expression::evaluated:
      return result;
    case Expression::invalid:
      return text;
    case Expression::none:
      break;
  }
  return NumericValue(text, separator);
}

std::string varn_inputform_rules::NumericValue(const std::string& text, const std::string& separator) {
  return f_FormatDecimalSeparator(f_RemoveNotNumericChars(text), separator);
}

// The length and digit checks come before std::stoi, so it can neither throw nor overflow. "3"
// gives 3 and "12" is capped to 10, but "100" and "-1" fail the checks and give the default 2.
int varn_inputform_rules::AmountDecimals(const std::string& property) {
  if (property.empty() || property.size() > 2 || !std::all_of(property.begin(), property.end(), ::isdigit)) return 2;
  return std::min(std::stoi(property), 10);
}

// Returns the text part of an entry, not the part in angle brackets. The character before "<" is
// dropped with it, as ComboEntryText puts a space there: in "Red <R>" the bracket is at 4 and the
// first 3 characters, "Red", remain.
std::string varn_inputform_rules::ComboEntryValue(const std::string& entry) {
  const auto bracket = entry.find('<');
  if (bracket == std::string::npos) return entry;
  // With the bracket at 0, `bracket - 1` would wrap round to npos and return the whole entry,
  // hence the separate case.
  return entry.substr(0, bracket == 0 ? 0 : bracket - 1);
}

// ComboEntryValue gets the text back from this form as long as the text itself holds no "<",
// because it cuts at the first one.
std::string varn_inputform_rules::ComboEntryText(const std::string& text, const std::string& value) {
  return value.empty() ? text : text + " <" + value + ">";
}

int varn_inputform_rules::OcrConfidence(const std::string& stored) {
  int confidence = 50;
  try {
    confidence = std::stoi(stored);
  } catch (const std::exception&) {
    // Empty, non-numeric and out-of-range texts all end here as 0, the lowest level.
    confidence = 0;
  }
  // Keeps these values below the top level: 85 becomes 79 and so level 4, while 100 stays and
  // gives level 5.
  if (confidence > 80 && confidence < 100) confidence = 79;
  return confidence;
}

// Integer division makes steps of 20: 0 to 19 give level 1, 45 gives 2 + 1 = 3, and 100 would give
// 6 without the cap.
int varn_inputform_rules::OcrLevel(int confidence) { return std::min(confidence / 20 + 1, 5); }

std::string varn_inputform_rules::OcrTooltipKey(int level) {
  switch (level) {
    case 2:
      return "OCR: Confianza baja (%d)";
    case 3:
      return "OCR: Confianza media/baja (%d)";
    case 4:
      return "OCR: Confianza normal (%d)";
    case 5:
      return "OCR: Confianza alta (%d)";
    // Level 1 is handled here, together with any number outside 2 to 5.
    default:
      return "OCR: Confianza muy baja (%d)";
  }
}

namespace {

// Serves both as the tooltip texts and as the list of known codes. The "OCR" entry must stay
// although its text is empty, because SourceIcon refuses codes that are missing here; its tooltip
// depends on the level and comes from OcrTooltipKey.
const std::map<std::string, std::string>& SourceTooltips() {
  static const std::map<std::string, std::string> tooltips = {{"DTXT", "Texto del documento de origen"},
                                                              {"BC", "Texto de código de barras"},
                                                              {"OCR", ""},
                                                              {"USREDIT", "Editado por el usuario"},
                                                              {"USRCOPY", "Copiado por el usuario"},
                                                              {"NOTFOUND", "No encontrado"},
                                                              {"MARKT", "Valor de marca"},
                                                              {"MARKF", "Valor de marca"},
                                                              {"PATVAL", "Valor de Zaredor-Udu"},
                                                              {"DBLK", "Valor de base de datos"},
                                                              {"VBS", "Valor de VBScript"},
                                                              {"DEF", "Valor por defecto"},
                                                              {"CACL", "Campo calculado"}};
  return tooltips;
}

}  // namespace

std::string varn_inputform_rules::SourceIcon(const std::string& code, int ocr_level) {
  if (!SourceTooltips().count(code)) return {};
  // The code doubles as the icon's file name, so a new table entry needs a picture of the same
  // name. OCR has one picture per level, for example "OCR_4.png".
  const std::string name = code == "OCR" ? "OCR_" + std::to_string(ocr_level) : code;
  return "<img src='qmv/icons_o/csm16x16/" + name + ".png'/>";
}

// An empty result means either an unknown code or "OCR", so it can't be used to tell whether a
// code is known.
std::string varn_inputform_rules::SourceTooltipKey(const std::string& code) {
  const auto found = SourceTooltips().find(code);
  return found == SourceTooltips().end() ? std::string() : found->second;
}

bool varn_inputform_rules::ForcedType(const std::string& value, ForcedTypeLook& look) {
  static const std::map<std::string, ForcedTypeLook> looks = {
      {"1", {255, 215, 0, "<img src='qmv/icons_o/16x16/pin2.png'/>", "Tipo fijado por defecto"}},
      {"2", {255, 215, 0, "<img src='qmv/icons_o/16x16/pin.png'/>", "Tipo fijado por regla"}},
      {"3", {0, 215, 255, "<img src='qmv/icons_o/16x16/document_center.png'/>", "Tipo fijado por trigger"}},
      {"4", {255, 215, 0, "<img src='qmv/icons_o/16x16/user.png'/>", "Tipo fijado por usuario"}},
      {"0", {144, 215, 144, "<img src='qmv/icons_o/16x16/eye.png'/>", "Tipo fijado por IDR"}},
      {"5", {255, 140, 0, "<img src='qmv/icons_o/16x16/about.png'/>", "Forzado a un tipo existente"}}};
  const auto found = looks.find(value);
  // `look` is left as it was for an unknown value; callers must test the result before using it.
  if (found == looks.end()) return false;
  look = found->second;
  return true;
}

std::string varn_inputform_rules::WithoutErrorPrefix(const std::string& message) {
  static const std::string prefix = "Error:";
  // rfind with position 0 can match at the start only, so an "Error:" further inside the message
  // stays. A space after the prefix stays too.
  return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

std::string varn_inputform_rules::BadgeShownText(const std::string& text) {
  // Lengths are in characters, not bytes. A text of 30 is shown whole; one of 31 becomes 30
  // characters plus the dots.
  return Utf8Length(text) >= 31 ? Utf8Prefix(text, 30) + "..." : text;
}

std::string varn_inputform_rules::FastLoadShownOffer(const std::string& offer) {
  return Utf8Length(offer) >= 6 ? Utf8Prefix(offer, 5) + "..." : offer;
}

std::string varn_inputform_rules::DecodedOffer(std::string text) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}};
  // The replacement is one character long, so the search goes on at `at + 1`, just behind it, and
  // doesn't read the character it has just written.
  for (const auto& [entity, character] : entities)
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  return text;
}

// Replaces a single place by plain text search, without printf. Other percent signs in the
// pattern, or a "%s" inside the inserted text, are therefore left alone.
std::string varn_inputform_rules::Filled(const std::string& pattern, const std::string& text) {
  std::string out = pattern;
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

std::string varn_inputform_rules::FilledNumber(const std::string& pattern, int value) {
  std::string out = pattern;
  const auto at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(value));
  return out;
}

// A final line break adds no empty entry, but blank lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b". An empty text gives no entries.
std::vector<std::string> varn_inputform_rules::Lines(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) parts.push_back(line);
  return parts;
}
