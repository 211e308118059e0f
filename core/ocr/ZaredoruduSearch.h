#pragma once
// The search rules of Zaredor-Udus on a page's lines: where a pattern's label text stands
// (whole words, with its fuzzy level of OCR errors tolerated) and the value its search token
// reads beside it (a code, date, amount, phrase or match of its regular expression, to the
// right of the label, below it, or the nearer of the two).

#include "PageLines.h"

#include <string>
#include <vector>

namespace zaredorudu {

enum class ValueKind { Code, Date, Amount, Phrase, CodeOrPhrase, Regexp };
enum class Direction { Nearest, Right, Bottom };

struct ValueRule {
  ValueKind kind = ValueKind::Code;
  Direction direction = Direction::Nearest;
};

// The rule of a search token ("%RIGHTAMOUNT%" …); false for a constant value.
bool RuleOfToken(const std::string& token, ValueRule& rule);

// Where a label stands: its line, its first and last word, their box and text, and how well
// it matched (1 exact, less with each tolerated error).
struct LabelHit {
  size_t line = 0;
  size_t first = 0, last = 0;
  PageBox box;
  std::string text;
  double quality = 0;
};

// Every place of the label on the lines, best first. The comparison ignores ASCII case,
// accents and the ":" or "." that end a word; up to `fuzzy` characters may differ (never
// more than a third of the label). `alone`: no other word may stand within two line heights
// at the label's left or right.
std::vector<LabelHit> FindLabel(const std::vector<PageLine>& lines, const std::string& label, int fuzzy, bool alone);

// A value read beside a label: its text (amounts with "." as their decimal mark and no
// thousands marks), its box, and its distance from the label in label heights.
struct ValueHit {
  std::string value;
  PageBox box;
  double distance = 0;
};

// The value of the rule beside the label; false when none stands there, or when the
// regular expression fails, with the reason in `error` (run under PCRE2's match limit).
bool FindValue(const std::vector<PageLine>& lines, const LabelHit& label, const ValueRule& rule,
               const std::string& regexp, ValueHit& value, std::string& error);

// The value of a code, date or amount that the text (one word or words read together) makes,
// without the stray marks OCR reads at the ends of one (amounts normalised as ReadAmount);
// false when it makes none (and for the other kinds).
bool ValueOfKind(ValueKind kind, const std::string& text, std::string& value);
// The value kinds' tests on one text (an amount normalised into `value`).
bool IsCode(const std::string& text);
bool IsDate(const std::string& text);
bool ReadAmount(const std::string& text, std::string& value);

}  // namespace zaredorudu
