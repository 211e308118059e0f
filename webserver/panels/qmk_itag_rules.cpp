/*
 * Looks up the value kinds in both directions, label to token and token to label, and turns plain
 * strings into fuzzy levels, option texts, search results and suggestion rows. The kind table is
 * built on first use and not changed afterwards; no other state outlives a call. Searches compare
 * lower-cased text, but CachedPairRows lowers only the pairs, so its filter must arrive in lower
 * case.
 */
#include "qmk_itag_rules.h"

#include <core/client/varn_label_pattern.h>

#include <common/TextUtils.h>

namespace qmk_itag_rules {

const std::vector<ValueKind>& ValueKinds() {
  static const std::vector<ValueKind> kinds = {
      {"Código más cercano", "%NEARESTCODE%"},
      {"Código más cercano a la derecha", "%RIGHTCODE%"},
      {"Código más cercano debajo", "%BOTTOMCODE%"},
      {"Fecha válida más cercana", "%NEARESTDATE%"},
      {"Fecha válida más cercana a la derecha", "%RIGHTDATE%"},
      {"Fecha válida más cercana debajo", "%BOTTOMDATE%"},
      {"Importe válido más cercano", "%NEARESTAMOUNT%"},
      {"Importe válido más cercano a la derecha", "%RIGHTAMOUNT%"},
      {"Importe válido más cercano debajo", "%BOTTOMAMOUNT%"},
      {"Frase a la derecha", "%RIGHTPHRASE%"},
      {"Frase debajo", "%BOTTOMPHRASE%"},
      {"Código o frase más cercana", "%NEARESTCODEORPHRASE%"},
      {"Expresión regular más cercana", "%NEARESTREGEXP%"},
      {"Expresión regular más cercana a la derecha", "%RIGHTREGEXP%"},
  };
  return kinds;
}

// Compares against translated labels, so `translate` must give the same text as the one that
// filled the list, or a kind is taken for a constant.
std::string TokenOfLabel(const std::string& value, const std::function<std::string(const std::string&)>& translate) {
  for (const ValueKind& kind : ValueKinds())
    if (translate(kind.label) == value) return kind.token;
  return "";
}

std::string LabelOfToken(const std::string& token) {
  for (const ValueKind& kind : ValueKinds())
    if (token == kind.token) return kind.label;
  return "";
}

bool IsExpressionToken(const std::string& token) { return token == "%NEARESTREGEXP%" || token == "%RIGHTREGEXP%"; }

int ProposedFuzzyLevel(const std::string& label) {
  size_t numeric = 0;
  for (char c : label)
    if ((c >= '0' && c <= '9') || c == '-' || c == ',' || c == '.') ++numeric;
  const size_t length = label.size();
  // The share is tested before the length, so a long number still gets 0. "12-34 AB" has 5 such
  // characters out of 8 and gives 0; "Total 12" has 2 out of 8 and gives 1. Length is counted in
  // bytes.
  if (static_cast<double>(numeric) >= static_cast<double>(length) * 0.5) return 0;
  if (length < 8) return 0;
  return length < 24 ? 1 : 2;
}

std::string NewTagOptions(int fuzzy, bool alone, const std::string& table) {
  std::vector<std::string> flags;
  if (table.find("TOTAL") != std::string::npos) flags.push_back("$INV_TOTALS");
  return varn_label_pattern::OptionsText(fuzzy, alone, flags);
}

bool FoundInTag(const std::string& search, const varn_label_pattern& record) {
  if (search.empty()) return true;
  std::vector<std::string> words;
  if (SplitString(" ", search, words) == 0) return false;
  const std::string pattern = ToLowerAscii(record.pattern), value = ToLowerAscii(record.value),
                    key = ToLowerAscii(record.masterkey);
  for (const std::string& typed : words) {
    const std::string word = ToLowerAscii(typed);
    // Each word may be found in a different field: "iva 21" passes a record with label "IVA" and
    // value "21%".
    if (pattern.find(word) == std::string::npos && value.find(word) == std::string::npos &&
        key.find(word) == std::string::npos)
      return false;
  }
  return true;
}

std::string DisplayText(const std::string& value, const std::string& alias, bool alias_first) {
  if (alias.empty()) return value;
  return alias_first ? alias + " [" + value + "]" : value + " [" + alias + "]";
}

std::vector<SuggestionRow> CachedPairRows(const std::vector<std::pair<std::string, std::string>>& pairs,
                                          const std::string& filter, bool alias_first, size_t limit, bool& more) {
  more = false;
  std::vector<SuggestionRow> rows;
  std::vector<bool> taken(pairs.size(), false);
  auto starts = [&](const std::string& text) { return ToLowerAscii(text).rfind(filter, 0) == 0; };
  auto holds = [&](const std::string& text) { return ToLowerAscii(text).find(filter) != std::string::npos; };
  // Pass 0 takes prefix matches, pass 1 the rest that contain the filter. For "an", the pairs
  // "Juan" and "Ana" come out as "Ana", "Juan". `taken` keeps a pair from appearing twice; an
  // empty filter takes everything in pass 0.
  for (int pass = 0; pass < 2 && !more; ++pass) {
    for (size_t i = 0; i < pairs.size(); ++i) {
      const auto& [value, alias] = pairs[i];
      const bool fits =
          pass == 0 ? filter.empty() || starts(value) || starts(alias) : !taken[i] && (holds(value) || holds(alias));
      if (!fits) continue;
      // Tested only once a further pair fits, so exactly `limit` matches leave `more` false.
      if (rows.size() >= limit) {
        more = true;
        break;
      }
      taken[i] = true;
      rows.push_back({DisplayText(value, alias, alias_first), value});
    }
  }
  return rows;
}

}  // namespace qmk_itag_rules
