/*
 * Looks for a trigger's text or regular expression in the recognised words of a page. Find turns
 * the trigger's zone into a pixel area, LinesIn joins the words inside it into lines of text, and
 * each line is searched from the top down. The match comes back as offsets into the line's text,
 * which WordsRect maps to the boxes of the words it touches. The expression is tried only when the
 * text is not configured or not found.
 */
#include "TriggerSearch.h"

#include "job/C_Varnex_Shared_OCR_Trigger.h"

#include <common/RegExpMatch.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// The cast matters because tolower is undefined for negative char values. Folding goes byte by
// byte, so a UTF-8 letter of two bytes counts as two characters in the edit costs.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool OnLine(const varn_hocr_word& line_word, const varn_hocr_word& word) {
  const int centre = (word.top + word.bottom) / 2;
  return centre >= line_word.top && centre <= line_word.bottom;
}

// One cell of the approximate search: the edits so far and where the match began.
struct Cell {
  int cost;
  size_t start;
};

}  // namespace

// The words are held by reference, so the caller's vector must outlive this object. A resolution
// of zero or less becomes 200, or every millimetre measure would collapse to nothing.
TriggerSearch::TriggerSearch(const std::vector<varn_hocr_word>& words, double dpi)
    : words_(words), dpi_(dpi > 0 ? dpi : 200) {}

// A text of 2 characters allows no edits, 4 allows at most 1 and 5 at most 2. A negative fuzziness
// counts as 0, and the length test keeps length - 1 from wrapping.
int TriggerSearch::AllowedEdits(int fuzziness, size_t length) {
  const int most = length > 0 ? static_cast<int>((length - 1) / 2) : 0;
  return std::clamp(fuzziness, 0, most);
}

// Edit distance by dynamic programming, one column per text character, where each cell carries
// along where its match began. For "total" in "tota1 10" with one edit, offset 4 costs 1 but cuts
// a word; offset 5 also costs 1 and ends at a blank, so the result is 0 to 5.
bool TriggerSearch::FuzzyFind(const std::string& text, const std::string& needle, int edits, bool word_start,
                              size_t& begin, size_t& end) {
  const size_t m = needle.size();
  if (m == 0) return false;
  // Half of INT_MAX, so that adding an edit to an unreachable cell does not overflow.
  constexpr int kFar = INT_MAX / 2;
  // column[i]: the best match of needle[0, i) ending at the current text offset.
  std::vector<Cell> column(m + 1);
  auto may_start = [&](size_t j) { return !word_start || j == 0 || text[j - 1] == ' '; };
  for (size_t i = 0; i <= m; ++i) column[i] = {may_start(0) ? static_cast<int>(i) : kFar, 0};
  bool found = false;
  int best = kFar;
  for (size_t j = 1; j <= text.size(); ++j) {
    Cell diagonal = column[0];
    // Cost 0 here lets a match begin at any offset; with word_start only offsets after a blank
    // stay reachable.
    column[0] = {may_start(j) ? 0 : kFar, j};
    for (size_t i = 1; i <= m; ++i) {
      const Cell up = column[i];
      // The three ways into a cell: pair both characters, take an extra text character, or skip a
      // needle character. On equal cost the pairing wins.
      Cell cell{diagonal.cost + (Folded(needle[i - 1]) == Folded(text[j - 1]) ? 0 : 1), diagonal.start};
      if (up.cost + 1 < cell.cost) cell = {up.cost + 1, up.start};
      if (column[i - 1].cost + 1 < cell.cost) cell = {column[i - 1].cost + 1, column[i - 1].start};
      diagonal = up;
      column[i] = cell;
    }
    const Cell& last = column[m];
    if (found && last.cost >= best) break;  // the first match, taken where it is best
    // An inexact match holds whole words: "Dear" one letter off is not the "der" of "order".
    const bool whole_words = (j == text.size() || text[j] == ' ') && (last.start == 0 || text[last.start - 1] == ' ');
    if (last.cost <= edits && last.cost < best && (last.cost == 0 || whole_words)) {
      found = true;
      best = last.cost;
      begin = last.start;
      end = j;
    }
  }
  return found;
}

cv::Rect TriggerSearch::SearchArea(const C_Varnex_Shared_OCR_Trigger& trigger) const {
  const auto& zone = trigger.trigger_zone;
  double grow = 0;
  switch (trigger.trigger_area) {
    case kTriggerAreaPage:
      return cv::Rect(0, 0, INT_MAX / 2, INT_MAX / 2);
    case kTriggerAreaNearWord:
      grow = kNearWordMm;
      break;
    case kTriggerAreaWide:
      grow = kWideMm;
      break;
    case kTriggerAreaColumn:
      return cv::Rect(static_cast<int>(Px(zone[0] - kNearWordMm)), 0,
                      static_cast<int>(Px(zone[2] - zone[0] + 2 * kNearWordMm)), INT_MAX / 2);
    default:
      break;
  }
  // Both edges are converted before subtracting: a zone from 20 to 60 mm grown by 10 mm at 254 dpi
  // runs from pixel 100 to 700.
  const int left = static_cast<int>(Px(zone[0] - grow)), top = static_cast<int>(Px(zone[1] - grow));
  return cv::Rect(left, top, static_cast<int>(Px(zone[2] + grow)) - left, static_cast<int>(Px(zone[3] + grow)) - top);
}

std::vector<TriggerSearch::Line> TriggerSearch::LinesIn(const cv::Rect& area) const {
  std::vector<const varn_hocr_word*> inside;
  for (const varn_hocr_word& word : words_) {
    const cv::Point centre((word.left + word.right) / 2, (word.top + word.bottom) / 2);
    if (area.contains(centre) && !word.text.empty()) inside.push_back(&word);
  }
  std::sort(inside.begin(), inside.end(), [](auto* a, auto* b) { return a->top + a->bottom < b->top + b->bottom; });
  std::vector<std::vector<const varn_hocr_word*>> rows;
  for (const varn_hocr_word* word : inside) {
    // A row is measured by its first word, the one with the highest centre, so the sort from left
    // to right has to wait until all rows are built.
    if (rows.empty() || !OnLine(*rows.back().front(), *word)) rows.emplace_back();
    rows.back().push_back(word);
  }
  std::vector<Line> lines;
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->left < b->left; });
    Line line;
    for (const varn_hocr_word* word : row) {
      if (!line.text.empty()) line.text += ' ';
      line.starts.push_back(line.text.size());
      line.text += word->text;
      line.words.push_back(word);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Offsets are half open: in "Invoice No 12" a match from 8 to 13 takes "No" and "12", while
// "Invoice" stops at 7 and stays out.
cv::Rect TriggerSearch::WordsRect(const Line& line, size_t begin, size_t end) {
  cv::Rect rect;
  for (size_t w = 0; w < line.words.size(); ++w) {
    const size_t start = line.starts[w], stop = start + line.words[w]->text.size();
    if (stop <= begin || start >= end) continue;
    const varn_hocr_word& word = *line.words[w];
    const cv::Rect box(word.left, word.top, word.right - word.left, word.bottom - word.top);
    rect = rect.empty() ? box : (rect | box);
  }
  return rect;
}

// The first line that matches wins, so an inexact match higher up is taken before an exact one
// further down.
TriggerHit TriggerSearch::Find(const C_Varnex_Shared_OCR_Trigger& trigger) const {
  TriggerHit hit;
  const std::vector<Line> lines = LinesIn(SearchArea(trigger));
  const std::string& text = trigger.trigger_textexist;
  if (!text.empty()) {
    const int edits = AllowedEdits(std::atoi(trigger.trigger_fuzziness.c_str()), text.size());
    for (const Line& line : lines) {
      size_t begin = 0, end = 0;
      if (!FuzzyFind(line.text, text, edits, trigger.trigger_wordstart == "true", begin, end)) continue;
      hit.found = true;
      hit.text = line.text.substr(begin, end - begin);
      hit.rect = WordsRect(line, begin, end);
      return hit;
    }
  }
  const std::string& expression = trigger.trigger_regexpexist;
  if (expression.empty()) return hit;
  const std::vector<Line> none(1);  // an expression is checked even on a page without words
  for (const Line& line : lines.empty() ? none : lines) {
    const RegExpTest test = RegExpMatchChecked(expression, line.text);
    // An expression that cannot run ends the search at once, with the error set and nothing found;
    // the remaining lines are not tried.
    if (test.result == RegExpTest::Result::Invalid || test.result == RegExpTest::Result::TooComplex) {
      hit.error = "the expression \"" + expression + "\" cannot run: " + test.error;
      return hit;
    }
    if (test.result != RegExpTest::Result::Match) continue;
    // An empty match is placed on the line's first character, and the length of at least 1 below
    // then selects the first word; a line without words gives an empty rectangle.
    const size_t begin = test.match.empty() ? 0 : line.text.find(test.match);
    hit.found = true;
    hit.by_expression = true;
    hit.text = test.match;
    hit.rect = WordsRect(line, begin, begin + std::max<size_t>(test.match.size(), 1));
    return hit;
  }
  return hit;
}
