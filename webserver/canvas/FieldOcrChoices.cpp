/*
 * Fixed lists and stateless functions that turn stored zone settings into the texts and button
 * looks shown to the user, and chosen texts back into stored values. The way back has no index or
 * id to go by: a text is recognised by translating the known labels again and comparing. Both
 * directions therefore need the same `Translate`, or a choice falls through to the default of the
 * function that reads it. No state is kept between calls, so what is already stored is handed in
 * where an unrecognised text must leave it alone.
 */
#include "FieldOcrChoices.h"

#include <common/TextUtils.h>
#include <core/ocr/ZoneValue.h>

#include <cctype>
#include <cstdlib>

namespace field_ocr {
namespace {

constexpr const char* kAnyCharacter = "Cualquier carácter";
constexpr const char* kIcons = "qmv/icons_o/csm32x32/";

// The code is what gets stored; the label is the translation key, so a label changed here also
// needs its translation under the new key.
struct Kind {
  const char* code;
  const char* label;
};
// In the choice's order; code "4" is last and not offered.
const Kind kKinds[] = {
    {"6", "Cualquier texto"},
    {"0", "Buscar fecha"},
    {"1", "Buscar importe"},
    {"2", "Buscar número"},
    {"3", "Buscar VAT/NIF/CIF"},
    {"5", "Buscar máscara"},
    {"7", "Buscar importe, '.' (punto) como separador decimal"},
    {"8", "Buscar importe, ',' (coma) como separador decimal"},
    {"9", "Buscar importe, siempre con dos decimales"},
    {"10", "Buscar importe, siempre con tres decimales"},
    {"11", "Buscar importe, siempre con cuatro decimales"},
    {"4", "Buscar valor de una lista"},
};
// Leaves out the last row of kKinds. A new kind goes before code "4" and raises this count,
// otherwise "4" would be offered or the new kind would be missing.
constexpr size_t kOfferedKinds = 11;

// PageText and PageRuleOfText repeat the first three of these as literals, so the wording must
// change in all places together.
const char* const kPages[] = {"Primera", "Última", "Actual", "Vinculado a trigger"};

}  // namespace

// Only the first line is translated. The others are shown exactly as stored, "hand:" prefix
// included, which lets CharacterSetOfText hand them back unchanged.
std::vector<std::string> CharacterSetItems(const Translate& tr) {
  return {tr(kAnyCharacter),
          "0123456789,\\.-/",
          "0123456789",
          "0123456789-",
          "0123456789/",
          "0123456789.",
          "0123456789.,",
          "hand:0123456789",
          "hand:0123456789.,",
          "hand:0123456789.,+-",
          "hand:ABCDEFGHIJKLMNOPQRSTUVWXYZ",
          "0123456789.,-",
          "0123456789!\"$€¡'¿?=)(/&%{}[]",
          "abcdefghijklmnopqrstuvwxyz",
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
          "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
}

std::string CharacterSetText(const std::string& stored, const Translate& tr) {
  return stored == "*" ? tr(kAnyCharacter) : stored;
}

std::string CharacterSetOfText(const std::string& text, const Translate& tr) {
  return text == tr(kAnyCharacter) ? "*" : text;
}

std::vector<std::string> MaskItems() { return {"99°", "N°", "D°", "99/99/99", "99/99/9999", "A9999", "AA-9999"}; }

std::vector<std::string> ExpressionExamples() {
  return {"\\b\\d+\\d info: space+number+space",
          "\\d{10} info: ten digits 1234567890",
          "\\d{4} \\d{4} info: 4 digits+space+4 digits",
          "[A-Z]{2}-\\d{8} info: 2 chars from A to Z+dash+8 digits",
          "^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}$ info: search email",
          "[+-]?\\d{1,3}(\\.\\d{3})*,\\d{2} info: amount EU (decimal is ,)",
          "[+-]?\\d{1,3}(\\,\\d{3})*.\\d{2} info: amount USA (decimal is .)",
          "A\\d{9} info: an A + 9 digits"};
}

// "\d{10} info: ten digits 1234567890" gives "\d{10}". A text without " info:" is only trimmed, so
// a plain expression passes through.
std::string ExpressionOfExample(const std::string& example) {
  const size_t info = example.find(" info:");
  return TrimBlanks(info == std::string::npos ? example : example.substr(0, info));
}

std::vector<std::string> KindItems(const Translate& tr) {
  std::vector<std::string> items;
  for (size_t i = 0; i < kOfferedKinds; ++i) items.push_back(tr(kKinds[i].label));
  return items;
}

std::string KindLabel(const std::string& code, const Translate& tr) {
  const std::string key = code.empty() ? "6" : code;
  // Tested before the loop because "4" lies outside the offered rows and would otherwise end at
  // the "Buscar fecha" fallback.
  if (key == "4") return "";
  for (size_t i = 0; i < kOfferedKinds; ++i)
    if (key == kKinds[i].code) return tr(kKinds[i].label);
  return tr("Buscar fecha");
}

// Searches all the rows, not just the offered ones, so the label of "4" is still understood.
// Should two labels share a translation, the earlier row wins.
std::string KindCode(const std::string& text, const std::string& stored, const Translate& tr) {
  for (const Kind& kind : kKinds)
    if (text == tr(kind.label)) return kind.code;
  return stored;
}

std::string KindCodeOrAnyText(const std::string& text, const std::string& stored, const Translate& tr) {
  // KindCode alone would return `stored` for an empty text, and a list kind "4" would then
  // survive.
  return text.empty() ? zone_kind::kAnyText : KindCode(text, stored, tr);
}

std::vector<std::string> PageItems(const Translate& tr) {
  std::vector<std::string> items;
  for (const char* page : kPages) items.push_back(tr(page));
  return items;
}

std::string PageText(int page_rule, const Translate& tr) {
  if (page_rule == 1) return tr("Última");
  if (page_rule < 0) return tr("Actual");
  return tr("Primera");
}

// "Actual" on page 3 stores -3, which PageText shows as "Actual" again. The page must be 1 or
// more, since 0 negated is the rule of "Primera". "Vinculado a trigger" has no rule of its own and
// keeps `stored`.
int PageRuleOfText(const std::string& text, int current_page, int stored, const Translate& tr) {
  if (text == tr("Primera")) return 0;
  if (text == tr("Última")) return 1;
  if (text == tr("Actual")) return -current_page;
  return stored;
}

std::vector<std::string> NegativeFormatItems(const Translate& tr) {
  return {tr("Símbolo \"-\" a la izquierda o derecha"), tr("Símbolo \"-\" a la izquierda -599"),
          tr("Símbolo \"-\" a la derecha 599-"),        tr("Número entre paréntesis (599)"),
          tr("C a la derecha (Credit) 9.128,25C"),      tr("CR a la derecha (Credit) 9.128,25CR")};
}

// Built once, so the reference stays valid. The order matters: EngineRowOfDescription returns
// positions in this list, and row 0 is its fallback.
const std::vector<EngineRow>& EngineRows() {
  static const std::vector<EngineRow> rows = {{"Varnex OCR", "Varnex OCR", true, false},
                                              {"Nuance", "Nuance", false, false},
                                              {"Tesseract", "Tesseract (free)", true, true},
                                              {"PDF Text", "varn_ascii2hocr", true, true},
                                              {"MarkDetection", "MarkDetection", true, true}};
  return rows;
}

int EngineRowOfDescription(const std::string& description) {
  const auto& rows = EngineRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (description == rows[i].label) return static_cast<int>(i);
  return 0;
}

std::string ConfidenceStyle(const std::string& confidence) {
  if (confidence.empty()) return "success";
  // atoi stops at the first character that is no digit: "80.9" counts as 80 and is a "warning",
  // while a text without a leading number counts as 0 and is "danger".
  const int n = std::atoi(confidence.c_str());
  if (n < 50) return "danger";
  return n <= 80 ? "warning" : "success";
}

// Counts UTF-8 characters rather than bytes, and cuts only where a character begins, so an
// accented letter is never split.
std::string ShortValue(const std::string& value) {
  constexpr size_t kShown = 40;
  size_t characters = 0, at = 0;
  for (; at < value.size(); ++at) {
    if ((static_cast<unsigned char>(value[at]) & 0xC0) == 0x80) continue;  // a character's later bytes
    // True on reaching the 41st character, with 40 already counted; a value of exactly 40 runs to
    // the end and is returned whole.
    if (characters++ == kShown) return value.substr(0, at) + "...";
  }
  return value;
}

ButtonLook FitLook(const std::string& adjusttotext) {
  const bool on = adjusttotext == "true";
  return {on ? "ON" : "OFF", std::string(kIcons) + (on ? "selection_bk.png" : "selection.png"), on};
}

ButtonLook BackgroundModeLook(const std::string& mode, const Translate& tr) {
  if (mode == "GAUSSIAN") return {"GAUSSIAN", std::string(kIcons) + "back_threshold_gaus.png"};
  if (mode == "MEAN") return {"MEAN", std::string(kIcons) + "back_threshold_mean.png"};
  if (mode.empty() || mode == "false") return {tr("Fondo") + " OFF", std::string(kIcons) + "back_threshold_off.png"};
  // An unknown mode gets an empty caption and icon rather than the look of "OFF".
  return {};
}

ButtonLook BackgroundFilterLook(const std::string& filter) {
  const bool on = filter == "true";
  return {on ? "ON" : "OFF", std::string(kIcons) + (on ? "noise_on.png" : "noise_off.png")};
}

// Kind "erode" with strength "2" gives the caption "[2]" and the icon "text_erode_2.png", so each
// strength in use needs an icon named that way.
ButtonLook StrokeLook(const char* kind, const std::string& strength) {
  return {"[" + strength + "]", std::string(kIcons) + "text_" + kind + "_" + strength + ".png"};
}

}  // namespace field_ocr
