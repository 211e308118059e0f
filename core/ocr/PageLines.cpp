#include "PageLines.h"

#include <algorithm>
#include <cstdlib>

PageBox PageBox::United(const PageBox& other) const {
  return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
          std::max(bottom, other.bottom)};
}

PageBox WordBox(const varn_hocr_word& word) { return {word.left, word.top, word.right, word.bottom}; }

std::string PageLine::Text(size_t first, size_t last) const {
  std::string text;
  for (size_t i = first; i <= last && i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i].text;
  return text;
}

PageBox PageLine::Box(size_t first, size_t last) const {
  PageBox box = WordBox(words[first]);
  for (size_t i = first + 1; i <= last && i < words.size(); ++i) box = box.United(WordBox(words[i]));
  return box;
}

namespace {

// The word continues the line when its middle lies within half a height of the middle of the
// line's last word, allowing a drift of 1 in 20 across the gap between them: a line is followed
// word by word, so a page still a little skewed keeps its lines.
bool Continues(const PageBox& last, const PageBox& word) {
  if (word.left < last.right - last.Height()) return false;  // words of a line do not overlap
  const double allowed = 0.5 * std::max(last.Height(), word.Height()) + 0.05 * std::max(0, word.left - last.right);
  return std::abs(word.CentreY() - last.CentreY()) <= allowed;
}

// The word a line is followed from: its last word of the line's size, not a speck of dust or
// a dot OCR read beside the words (a fifth of the line's tallest word or less), which would
// leave the words after it out of the line.
PageBox FollowedFrom(const PageLine& line) {
  int tallest = 0;
  for (const varn_hocr_word& word : line.words) tallest = std::max(tallest, word.bottom - word.top);
  for (auto word = line.words.rbegin(); word != line.words.rend(); ++word)
    if (5 * (word->bottom - word->top) > tallest) return WordBox(*word);
  return WordBox(line.words.back());
}

// The height above which a word is no text of a line: six times the middle height of the
// page's words (0: no words).
int TallestText(const std::vector<const varn_hocr_word*>& words) {
  std::vector<int> heights;
  for (const varn_hocr_word* word : words) heights.push_back(word->bottom - word->top);
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return 6 * heights[heights.size() / 2];
}

}  // namespace

std::vector<PageLine> PageLines(const std::vector<varn_hocr_word>& words) {
  std::vector<const varn_hocr_word*> order;
  for (const varn_hocr_word& word : words)
    if (!word.text.empty()) order.push_back(&word);
  std::stable_sort(order.begin(), order.end(),
                   [](const varn_hocr_word* a, const varn_hocr_word* b) { return a->left < b->left; });
  // A word taller than that (a rule or a margin's shadow OCR read as a letter) stands on a
  // line of its own, which no word follows: it would take every line beside it.
  const int tallest = TallestText(order);
  auto too_tall = [tallest](const PageBox& box) { return tallest > 0 && box.Height() > tallest; };
  std::vector<PageLine> lines;
  for (const varn_hocr_word* word : order) {
    const PageBox box = WordBox(*word);
    PageLine* best = nullptr;
    int best_gap = 0;
    bool best_specks = false;  // the best line so far holds only specks beside this word
    for (PageLine& line : lines) {
      const PageBox last = FollowedFrom(line);
      if (too_tall(box) || too_tall(last) || !Continues(last, box)) continue;
      // A line of specks alone takes a word only when no line of words does.
      const bool specks = 5 * last.Height() <= box.Height();
      const int gap = std::abs(last.CentreY() - box.CentreY()) + std::max(0, box.left - last.right) / 8;
      if (!best || (best_specks && !specks) || (specks == best_specks && gap < best_gap))
        best = &line, best_gap = gap, best_specks = specks;
    }
    if (!best) {
      lines.push_back({{*word}, box});
      continue;
    }
    best->words.push_back(*word);
    best->box = best->box.United(box);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const PageLine& a, const PageLine& b) {
    return a.words.front().top + a.words.front().bottom < b.words.front().top + b.words.front().bottom;
  });
  return lines;
}
