#pragma once
// The rules of the Zaredor-Udu screens that hold no widget: the value kinds and their search
// tokens, the fuzzy level proposed for a label, the options text of a new tag, the
// constant-value search's word test, and the rows of the value suggestions.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class varn_label_pattern;

namespace qmk_itag_rules {

// A value kind of the dialog: its label (translated when shown) and the token stored.
struct ValueKind {
  const char* label;
  const char* token;
};
// The fourteen kinds in the dialog's order.
const std::vector<ValueKind>& ValueKinds();
// The token of the kind whose translated label equals `value` (the first in order); "" when
// the value is a constant.
std::string TokenOfLabel(const std::string& value, const std::function<std::string(const std::string&)>& translate);
// The kind label of a token; "" for a constant.
std::string LabelOfToken(const std::string& token);
// True for the two regular-expression tokens.
bool IsExpressionToken(const std::string& token);

// The fuzzy level proposed for a label: 0 when digits, "-", "," and "." make half of it or
// more (so for an empty one), else 0 below 8 characters, 1 below 24, 2 from 24 on.
int ProposedFuzzyLevel(const std::string& label);
// "fuz:<n>", "|ALONE" when the label must stand alone, "|$INV_TOTALS" when the table's name
// holds "TOTAL".
std::string NewTagOptions(int fuzzy, bool alone, const std::string& table);

// The constant-value search's test: every word of `search` (split at single spaces; empty
// words are found everywhere) occurs, without regard to ASCII case, in the record's label,
// value or master-key value. An empty search lets every record pass; a search of no word
// (blanks only) lets none.
bool FoundInTag(const std::string& search, const varn_label_pattern& record);

// One row of the value suggestions: the text shown and the value it gives.
struct SuggestionRow {
  std::string text;
  std::string value;
};
// "value [alias]", or "alias [value]" alias first; the value alone without alias.
std::string DisplayText(const std::string& value, const std::string& alias, bool alias_first);
// The rows of cached pairs for a filter (lower case): prefix matches of the value or alias
// first, then those that only contain it, at most `limit`; `more` says a further pair was
// reached.
std::vector<SuggestionRow> CachedPairRows(const std::vector<std::pair<std::string, std::string>>& pairs,
                                          const std::string& filter, bool alias_first, size_t limit, bool& more);

}  // namespace qmk_itag_rules
