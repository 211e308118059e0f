#pragma once
// The data-entry form's pure rules: amount expressions, values read from controls, the
// value-source icons and the texts of badges and fast-load links. No widgets, no core state.

#include <string>
#include <vector>

class varn_inputform_rules {
 public:
  // Outcome of the expression rule of amount fields.
  enum class Expression { none, evaluated, invalid };

  // True when the text holds one of "+", "-", "*", "/" after its first character (a leading
  // sign alone is a plain number).
  static bool HasExpressionOperator(const std::string& text);
  // Evaluates an amount expression with the core's parser; `result` is the number with
  // `decimals` places and `separator` as the decimal mark (empty: the number locale's).
  static Expression EvaluateAmount(const std::string& text, int decimals, const std::string& separator,
                                   std::string& result);
  // The value an amount field stores for the typed text: the evaluated expression, or the
  // cleaned number; text that is no number (or a failed expression) is kept as typed so that
  // validation reports it.
  static std::string AmountValue(const std::string& text, int decimals, const std::string& separator);
  // The value a numeric field (integer, number) stores: the cleaned number in `separator`.
  static std::string NumericValue(const std::string& text, const std::string& separator);
  // The decimal places of an amount field (property "decimals", 0 to 10; default 2).
  static int AmountDecimals(const std::string& property);
  // The display text of a combo entry "text <value>" (the text alone when there is no "<").
  static std::string ComboEntryValue(const std::string& entry);
  // The entry text of an enumeration position: "text <value>", or the text alone.
  static std::string ComboEntryText(const std::string& text, const std::string& value);

  // OCR confidence as the form uses it: 81..99 become 79; level c / 20 + 1, at most 5.
  static int OcrConfidence(const std::string& stored);
  static int OcrLevel(int confidence);
  // The tooltip key of an OCR level ("OCR: Confianza … (%d)").
  static std::string OcrTooltipKey(int level);
  // The icon markup of a value-source code ("" for an unknown code) and its tooltip key.
  static std::string SourceIcon(const std::string& code, int ocr_level);
  static std::string SourceTooltipKey(const std::string& code);

  // The look of the master-key field by "sys_forcedtype"; false for empty or other values.
  struct ForcedTypeLook {
    int red, green, blue;
    std::string icon;
    std::string tooltip_key;
  };
  static bool ForcedType(const std::string& value, ForcedTypeLook& look);

  // The validation message without a leading "Error:".
  static std::string WithoutErrorPrefix(const std::string& message);
  // The badge's shown text: its first 30 characters and "..." when it has 31 or more.
  static std::string BadgeShownText(const std::string& text);
  // The fast-load offer as the link shows it (after the icon): 6 or more characters become
  // the first 5 and "...".
  static std::string FastLoadShownOffer(const std::string& offer);
  // A fast-load offer with its entities turned back into characters (it is kept encoded).
  static std::string DecodedOffer(std::string text);

  // The pattern with its first "%s" (or "%d") replaced; the pattern alone when it has none.
  static std::string Filled(const std::string& pattern, const std::string& text);
  static std::string FilledNumber(const std::string& pattern, int value);
  // The lines of a multi-line property, one entry each.
  static std::vector<std::string> Lines(const std::string& text);
};
