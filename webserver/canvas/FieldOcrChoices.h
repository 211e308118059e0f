#pragma once
// What the capture-zone dialogs offer and how they show a reading, apart from their widgets:
// the help lists of character sets, masks and expression examples, the kinds of value, the
// zone page choice, the engines, the image-treatment buttons' looks, the confidence style and
// the shortened value. Shared by the field properties dialog and the capture tables' column
// reading dialog. Labels are the Spanish keys; `Translate` gives the session's text.

#include <functional>
#include <string>
#include <vector>

using Translate = std::function<std::string(const std::string&)>;

namespace field_ocr {

// The character-set menu: the translated "Cualquier carácter" (stored as "*") and the sets.
std::vector<std::string> CharacterSetItems(const Translate& tr);
// The line's text for a stored set, and the set stored for a line's text.
std::string CharacterSetText(const std::string& stored, const Translate& tr);
std::string CharacterSetOfText(const std::string& text, const Translate& tr);
std::vector<std::string> MaskItems();
// Each an expression, " info:" and a note.
std::vector<std::string> ExpressionExamples();
// The expression of an example: what stands before the first " info:", trimmed.
std::string ExpressionOfExample(const std::string& example);

// The items of the kind choice, in its order (code "4" has none).
std::vector<std::string> KindItems(const Translate& tr);
// The label of a stored code ("" as "6"; an unknown code "Buscar fecha"; "4" none: "").
std::string KindLabel(const std::string& code, const Translate& tr);
// The code of the choice's text; a text that names no kind (none chosen) keeps `stored`.
std::string KindCode(const std::string& text, const std::string& stored, const Translate& tr);
// The same, but an empty text (no kind chosen, as for a stored list kind "4") is any text "6".
std::string KindCodeOrAnyText(const std::string& text, const std::string& stored, const Translate& tr);

// The page choice: "Primera", "Última", "Actual", "Vinculado a trigger" (translated).
std::vector<std::string> PageItems(const Translate& tr);
// The choice's text for a stored page rule: 0 "Primera", 1 "Última", negative "Actual",
// any other "Primera".
std::string PageText(int page_rule, const Translate& tr);
// The rule stored for the choice's text on page `current_page` (1-based): "Primera" 0,
// "Última" 1, "Actual" the page negated; any other text keeps `stored`.
int PageRuleOfText(const std::string& text, int current_page, int stored, const Translate& tr);

std::vector<std::string> NegativeFormatItems(const Translate& tr);

// The engines table's rows: the label shown and the engine stored.
struct EngineRow {
  const char* label;
  const char* engine;
  bool installed;  // "Nuance" is not: its row cannot be chosen
  bool own;        // an engine of its own here ("Varnex OCR" and "Nuance" read with Tesseract)
};
const std::vector<EngineRow>& EngineRows();
// The row (0–4) of a reading by its engine's description; anything unknown row 0.
int EngineRowOfDescription(const std::string& description);

// Row styles of a reading by its confidence text: "" "success"; else its whole number (0
// when it is none) below 50 "danger", 50 to 80 "warning", above 80 "success".
std::string ConfidenceStyle(const std::string& confidence);
// The first 40 characters and "..." when the value is longer.
std::string ShortValue(const std::string& value);

// A treatment button's caption, icon and check state for the stored property.
struct ButtonLook {
  std::string caption, icon;
  bool checked = false;
};
ButtonLook FitLook(const std::string& adjusttotext);
ButtonLook BackgroundModeLook(const std::string& backgroundmode, const Translate& tr);
ButtonLook BackgroundFilterLook(const std::string& backgroundfilter);
ButtonLook StrokeLook(const char* kind, const std::string& strength);  // kind "erode" or "dilate"

}  // namespace field_ocr
