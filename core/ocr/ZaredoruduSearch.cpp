/*
 * Finds a label's text on a page's OCR lines and reads the value beside it. FindLabel gives the
 * places where the label matches; FindValue takes one of them with a rule, which RuleOfToken looks
 * up from a search token, gathers runs of words to the right and below, reads each run as the
 * rule's kind asks and keeps the nearest value. Limits and distances are multiples of text height,
 * so they do not depend on the scan's resolution. Lines are expected from the top of the page down
 * and words from left to right. Nothing but the constant token table is kept between calls.
 */
#include "ZaredoruduSearch.h"

#include "util/NumberText.h"

#include <common/DateUtils.h>
#include <common/RegExpMatch.h>
#include <common/TextUtils.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace zaredorudu {

namespace {

// How far a value may stand from its label, in label heights.
constexpr double kRightReach = 40;   // along the line
constexpr double kBottomReach = 5;   // down the page
constexpr double kPhraseGap = 2.0;   // a wider gap between words ends a phrase
constexpr size_t kLongestValue = 3;  // words an amount or a date may be split into

// Label words and page words both pass through here, so they stay comparable; a change must apply
// to both sides. A word made only of these marks, such as a lone ":", comes out empty.
std::string Normalised(const std::string& word) {
  std::string text = ToLowerAscii(FoldAccents(word));
  while (!text.empty() && (text.back() == ':' || text.back() == '.' || text.back() == ';')) text.pop_back();
  while (!text.empty() && text.front() == ':') text.erase(0, 1);
  return text;
}

std::vector<std::string> LabelWords(const std::string& label) {
  std::vector<std::string> words;
  std::string word;
  // The added space flushes the last word, which would otherwise be lost. Words that normalise to
  // nothing are dropped, so "Total :" gives the single word "total".
  for (char c : label + " ") {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      word += c;
      continue;
    }
    if (!(word = Normalised(word)).empty()) words.push_back(word);
    word.clear();
  }
  return words;
}

// Levenshtein distance computed in a single row: before step j, row[j] still holds the value of
// the previous row and row[j - 1] already that of the current one. It counts bytes, so "tota1"
// against "total" is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old value must be saved before the next line overwrites it, because it is the diagonal
      // neighbour for the following column.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// At least 1, because callers divide by it and multiply their reach by it; a flat box would
// otherwise give a division by zero or no reach.
int Height(const PageBox& box) { return std::max(1, box.Height()); }

// Only the direct neighbours on the same line count. With a label 20 high, a word 39 away on
// either side rejects the hit and one 40 away does not; a label at the line's edge has nothing to
// check there.
bool StandsAlone(const PageLine& line, const LabelHit& hit) {
  const double reach = 2.0 * Height(hit.box);
  if (hit.first > 0 && hit.box.left - line.words[hit.first - 1].right < reach) return false;
  return !(hit.last + 1 < line.words.size() && line.words[hit.last + 1].left - hit.box.right < reach);
}

// Consecutive words of one line that a value may be read from, nearest first.
struct Run {
  // Index into the page's lines; the word indexes below are both inclusive, so a run holds at
  // least one word.
  size_t line;
  size_t first, last;
};

std::string Joined(const PageLine& line, size_t first, size_t last, const char* separator) {
  std::string text;
  for (size_t i = first; i <= last; ++i) text += (i == first ? "" : separator) + line.words[i].text;
  return text;
}

// OCR reads a printed hyphen as an en or em dash or a minus sign now and then.
std::string PlainDashes(std::string text) {
  // Each of these dashes takes several bytes in UTF-8, so the whole sequence is replaced by the
  // one ASCII "-". The inner loop ends because the replacement never contains the dash searched
  // for.
  for (const char* dash : {"\u2010", "\u2011", "\u2012", "\u2013", "\u2014", "\u2212"})
    for (size_t at; (at = text.find(dash)) != std::string::npos;) text.replace(at, std::string(dash).size(), "-");
  return text;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && std::string(":;").find(text.back()) != std::string::npos) text.pop_back();
  while (!text.empty() && std::string(":;").find(text.front()) != std::string::npos) text.erase(0, 1);
  return text;
}

// The text without the marks of `marks` at its start (with `front`) and at its end.
std::string EndsTrimmed(std::string text, const std::string& marks, bool front) {
  while (!text.empty() && marks.find(text.back()) != std::string::npos) text.pop_back();
  while (front && !text.empty() && marks.find(text.front()) != std::string::npos) text.erase(0, 1);
  return text;
}

std::vector<Run> RightRuns(const std::vector<PageLine>& lines, const LabelHit& label) {
  const PageLine& line = lines[label.line];
  if (label.last + 1 >= line.words.size()) return {};
  // The word right after the label is taken whatever its distance; the reach only limits the words
  // that follow it. For a label 20 high they must start less than 800 from its right edge.
  size_t last = label.last + 1;
  const double reach = kRightReach * Height(label.box);
  while (last + 1 < line.words.size() && line.words[last + 1].left - label.box.right < reach) ++last;
  return {{label.line, label.last + 1, last}};
}

// On each of the next lines, the words under the label (and those that follow them closely).
std::vector<Run> BottomRuns(const std::vector<PageLine>& lines, const LabelHit& label) {
  std::vector<Run> runs;
  const int h = Height(label.box);
  // The first line that starts five label heights or more below the label ends the search, which
  // relies on the lines being in order down the page.
  for (size_t l = label.line + 1; l < lines.size() && lines[l].box.top - label.box.bottom < kBottomReach * h; ++l) {
    const PageLine& line = lines[l];
    std::optional<size_t> first;
    for (size_t w = 0; w < line.words.size(); ++w) {
      const varn_hocr_word& word = line.words[w];
      // The label's width is widened by one label height on both sides, so a value slightly out of
      // line with its label still counts as standing under it.
      if (word.right >= label.box.left - h && word.left <= label.box.right + h) {
        first = w;
        break;
      }
    }
    // A line with nothing under the label is passed over without ending the search, so text in
    // another column does not hide a value further down.
    if (!first) continue;
    size_t last = *first;
    while (last + 1 < line.words.size() && line.words[last + 1].left - line.words[last].right < kPhraseGap * h) ++last;
    runs.push_back({l, *first, last});
  }
  return runs;
}

// Makes values on the line and below it comparable. On the line only the horizontal gap counts.
// Below, the vertical gap counts fully and the sideways offset, measured from the label's left
// edge, by half: with a label 20 high, a value 30 lower that starts 20 to the right scores 1.5 +
// 0.5 = 2, the same as one 40 away on the line.
double DistanceOf(const LabelHit& label, const PageBox& value, bool same_line) {
  const double h = Height(label.box);
  if (same_line) return std::max(0, value.left - label.box.right) / h;
  const int across = std::max({0, label.box.left - value.right, value.left - label.box.left});
  return std::max(0, value.top - label.box.bottom) / h + 0.5 * across / h;
}

// The first words of the run that make a value of the kind. A value may be split by OCR into
// words standing close together ("1 5429.25"): the longest such run of words that still makes
// one is taken.
std::optional<ValueHit> KindInRun(const std::vector<PageLine>& lines, const Run& run, ValueKind kind) {
  const PageLine& line = lines[run.line];
  // Codes are never joined from several words, since nearly any words run together with a number
  // would pass as one.
  const size_t longest = kind == ValueKind::Code ? 1 : kLongestValue;
  for (size_t s = run.first; s <= run.last; ++s) {
    std::optional<ValueHit> found;
    for (size_t w = 1; w <= longest && s + w - 1 <= run.last; ++w) {
      const size_t end = s + w - 1;
      // Words are joined only across gaps of up to 0.6 of the previous word's height; a wider gap
      // means separate values, such as neighbouring columns.
      if (w > 1 && line.words[end].left - line.words[end - 1].right > 0.6 * Height(WordBox(line.words[end - 1]))) break;
      std::string value;
      // A failed attempt does not end the loop: "04/" and "04/05/" are no dates, but the third
      // word of "04/ 05/ 2024" completes one. A longer success replaces a shorter one, so "1"
      // gives way to "15429.25".
      if (ValueOfKind(kind, Joined(line, s, end, ""), value)) found = ValueHit{value, line.Box(s, end), 0};
    }
    // The first starting word that yields a value wins, so later words in the run are not compared
    // with it.
    if (found) return found;
  }
  return std::nullopt;
}

std::optional<ValueHit> PhraseInRun(const std::vector<PageLine>& lines, const Run& run) {
  const PageLine& line = lines[run.line];
  size_t last = run.first;
  // The gap limit follows the height of the phrase's own first word, not the label's, so a value
  // printed larger than its label stays in one piece.
  const int h = std::max(1, line.words[run.first].bottom - line.words[run.first].top);
  while (last < run.last && line.words[last + 1].left - line.words[last].right < kPhraseGap * h) ++last;
  const std::string text = Trimmed(Joined(line, run.first, last, " "));
  if (text.empty()) return std::nullopt;
  return ValueHit{text, line.Box(run.first, last), 0};
}

// The words of the run that hold the expression's first match.
std::optional<ValueHit> RegexpInRun(const std::vector<PageLine>& lines, const Run& run, const std::string& regexp,
                                    std::string& error) {
  const PageLine& line = lines[run.line];
  const std::string text = Joined(line, run.first, run.last, " ");
  const RegExpTest test = RegExpMatchChecked(regexp, text);
  if (test.result == RegExpTest::Result::Invalid || test.result == RegExpTest::Result::TooComplex) {
    error = test.error.empty() ? "the regular expression fails" : test.error;
    return std::nullopt;
  }
  // An empty match, which an expression like "\d*" can give, counts as no value.
  if (test.result != RegExpTest::Result::Match || test.match.empty()) return std::nullopt;
  const size_t begin = text.find(test.match), end = begin + test.match.size();
  // The bounds start crossed over so that min and max can narrow them to the words the match
  // touches. In "Ref AB-12" a match of "AB-12" spans bytes 4 to 9: the first word ends at 3 and
  // stays out, the second is taken. The 1 added to each word's end stands for the joining space
  // and must agree with the separator above.
  size_t offset = 0, first = run.last, last = run.first;
  for (size_t w = run.first; w <= run.last; ++w) {
    const size_t word_end = offset + line.words[w].text.size();
    if (word_end > begin && offset < end) first = std::min(first, w), last = std::max(last, w);
    offset = word_end + 1;
  }
  // A match that covers only a joining space touches no word; the run's first word then supplies
  // the box.
  if (first > last) first = last = run.first;
  return ValueHit{test.match, line.Box(first, last), 0};
}

std::optional<ValueHit> ValueInRun(const std::vector<PageLine>& lines, const Run& run, const ValueRule& rule,
                                   const std::string& regexp, std::string& error) {
  switch (rule.kind) {
    case ValueKind::Phrase:
      return PhraseInRun(lines, run);
    case ValueKind::CodeOrPhrase: {
      // A code anywhere in the run is preferred to the phrase at its start; the phrase is read
      // only when no single word passes as a code.
      auto code = KindInRun(lines, run, ValueKind::Code);
      return code ? code : PhraseInRun(lines, run);
    }
    case ValueKind::Regexp:
      return RegexpInRun(lines, run, regexp, error);
    default:
      return KindInRun(lines, run, rule.kind);
  }
}

}  // namespace

// The token must match exactly, including case and percent signs. When it is not found, `rule` is
// left as the caller had it.
bool RuleOfToken(const std::string& token, ValueRule& rule) {
  static const std::map<std::string, ValueRule> rules = {
      {"%NEARESTCODE%", {ValueKind::Code, Direction::Nearest}},
      {"%RIGHTCODE%", {ValueKind::Code, Direction::Right}},
      {"%BOTTOMCODE%", {ValueKind::Code, Direction::Bottom}},
      {"%NEARESTDATE%", {ValueKind::Date, Direction::Nearest}},
      {"%RIGHTDATE%", {ValueKind::Date, Direction::Right}},
      {"%BOTTOMDATE%", {ValueKind::Date, Direction::Bottom}},
      {"%NEARESTAMOUNT%", {ValueKind::Amount, Direction::Nearest}},
      {"%RIGHTAMOUNT%", {ValueKind::Amount, Direction::Right}},
      {"%BOTTOMAMOUNT%", {ValueKind::Amount, Direction::Bottom}},
      {"%RIGHTPHRASE%", {ValueKind::Phrase, Direction::Right}},
      {"%BOTTOMPHRASE%", {ValueKind::Phrase, Direction::Bottom}},
      {"%NEARESTCODEORPHRASE%", {ValueKind::CodeOrPhrase, Direction::Nearest}},
      {"%NEARESTREGEXP%", {ValueKind::Regexp, Direction::Nearest}},
      {"%RIGHTREGEXP%", {ValueKind::Regexp, Direction::Right}},
  };
  auto found = rules.find(token);
  if (found == rules.end()) return false;
  rule = found->second;
  return true;
}

std::vector<LabelHit> FindLabel(const std::vector<PageLine>& lines, const std::string& label, int fuzzy, bool alone) {
  const std::vector<std::string> words = LabelWords(label);
  std::vector<LabelHit> hits;
  if (words.empty()) return hits;
  std::string wanted;
  for (const std::string& word : words) wanted += (wanted.empty() ? "" : " ") + word;
  // The cap keeps short labels from matching almost anything: "total" has 5 bytes, so a fuzzy
  // level of 3 still allows only 1 error, and a two-letter label must match exactly. A negative
  // level counts as 0.
  const size_t allowed = std::min<size_t>(std::max(0, fuzzy), wanted.size() / 3);
  for (size_t l = 0; l < lines.size(); ++l) {
    const PageLine& line = lines[l];
    // Written as a sum because the sizes are unsigned: subtracting would wrap around on a line
    // with fewer words than the label.
    for (size_t first = 0; first + words.size() <= line.words.size(); ++first) {
      const size_t last = first + words.size() - 1;
      std::string text;
      for (size_t w = first; w <= last; ++w) text += (w == first ? "" : " ") + Normalised(line.words[w].text);
      const size_t distance = EditDistance(text, wanted);
      if (distance > allowed) continue;
      LabelHit hit{l,
                   first,
                   last,
                   line.Box(first, last),
                   line.Text(first, last),
                   1.0 - static_cast<double>(distance) / static_cast<double>(std::max<size_t>(1, wanted.size()))};
      if (!alone || StandsAlone(line, hit)) hits.push_back(std::move(hit));
    }
  }
  // Stable, so places of equal quality stay in page order. One error in "total" gives 1 - 1/5 =
  // 0.8 and sorts behind every exact place.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const LabelHit& a, const LabelHit& b) { return a.quality > b.quality; });
  return hits;
}

// `error` must be empty on entry: any text in it is taken as a failure and stops the search.
// `value` is written only on success.
bool FindValue(const std::vector<PageLine>& lines, const LabelHit& label, const ValueRule& rule,
               const std::string& regexp, ValueHit& value, std::string& error) {
  std::optional<ValueHit> best;
  auto consider = [&](const std::vector<Run>& runs, bool same_line) {
    for (const Run& run : runs) {
      std::optional<ValueHit> hit = ValueInRun(lines, run, rule, regexp, error);
      if (!error.empty()) return;
      if (!hit) continue;
      hit->distance = DistanceOf(label, hit->box, same_line);
      // The comparison is strict and the right side is considered first, so at equal distance the
      // value on the label's line wins.
      if (!best || hit->distance < best->distance) best = hit;
      if (!same_line) return;  // the nearest line below that holds a value
    }
  };
  if (rule.direction != Direction::Bottom) consider(RightRuns(lines, label), true);
  // After a failing expression the lines below are not tried, as the same expression would be run
  // again there.
  if (error.empty() && rule.direction != Direction::Right) consider(BottomRuns(lines, label), false);
  if (!error.empty() || !best) return false;
  value = *best;
  return true;
}

// Dashes are unified first so that the end trimming also catches long ones: "–15/03/2024." becomes
// "15/03/2024". An amount keeps its leading "-", which is its sign. `value` is overwritten even
// when the result is false, so callers must check the result before using it.
bool ValueOfKind(ValueKind kind, const std::string& text, std::string& value) {
  value = Trimmed(PlainDashes(text));
  // A mark OCR read from dust or a rule beside the value: codes and dates neither start nor
  // end with one, amounts do not end with one.
  if (kind == ValueKind::Code) value = EndsTrimmed(value, "-/._", true);
  if (kind == ValueKind::Date) value = EndsTrimmed(value, "/-.", true);
  if (kind == ValueKind::Amount) value = EndsTrimmed(value, ".,-", false);
  if (kind == ValueKind::Code) return IsCode(value);
  if (kind == ValueKind::Date) return IsDate(value);
  // The copy keeps the input apart from the output, which would otherwise be the same string.
  if (kind == ValueKind::Amount) return ReadAmount(std::string(value), value);
  return false;
}

// Purely a test of shape: "A-17" passes, "INVOICE" has no digit and fails. Dates and plain numbers
// such as "12.50" pass as well, so a code rule can pick them up when they stand nearer to the
// label.
bool IsCode(const std::string& text) {
  if (text.size() < 2) return false;
  bool digit = false;
  for (unsigned char c : text) {
    if (std::isdigit(c)) digit = true;
    if (!std::isalnum(c) && c != '-' && c != '/' && c != '.' && c != '_') return false;
  }
  return digit && std::isalnum(static_cast<unsigned char>(text.front())) &&
         std::isalnum(static_cast<unsigned char>(text.back()));
}

bool IsDate(const std::string& text) {
  int groups = 0, digits = 0;
  bool in_group = false;
  for (unsigned char c : text) {
    if (std::isdigit(c)) {
      ++digits;
      if (!in_group) ++groups;
      in_group = true;
    } else if (c == '/' || c == '-' || c == '.') {
      in_group = false;
    } else {
      return false;
    }
  }
  // "15/03/24" has three groups and six digits and goes on to ParseDate; "1/2/24" has only four
  // digits and "108/2026" only two groups, so both fail here.
  if (groups != 3 || digits < 6 || digits > 8) return false;
  const bool year_first = text.size() > 4 && std::isdigit(static_cast<unsigned char>(text[3])) &&
                          std::isdigit(static_cast<unsigned char>(text[2]));
  return ParseDate(text, year_first ? "yyyy/MM/dd" : "dd/MM/yyyy").IsValid();
}

bool ReadAmount(const std::string& text, std::string& value) {
  std::string number;
  bool digit = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (std::isdigit(c)) digit = true;
    // Only these characters are carried over. Other signs that are no letters, such as "$" or a
    // space, are skipped without rejecting the text.
    if (std::isdigit(c) || c == '.' || c == ',' || c == '-') {
      number += static_cast<char>(c);
      continue;
    }
    if (std::isalpha(c) || c == '/' || c == ':') return false;  // a word, a code with letters, a date or a time
  }
  if (!digit) return false;
  const size_t mark = number.find_last_of(".,");
  // An amount has at most two decimals, or groups of three digits.
  if (mark != std::string::npos && number.size() - mark - 1 > 3) return false;
  // A "-" is accepted only as the first character, so a range like "10-20" is no amount.
  if (number.find('-', 1) != std::string::npos) return false;
  value = f_FormatDecimalSeparator(number, ".");
  // The formatted number is checked once more, as an empty result or any other character in it
  // means no amount was read; `value` has already been changed by then.
  return !value.empty() && value.find_first_not_of("-0123456789.") == std::string::npos;
}

}  // namespace zaredorudu
