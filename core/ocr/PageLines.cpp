#include "PageLines.h"

#include <algorithm>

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

// The word belongs to the line when its middle lies within the line's height, or the line's
// middle within the word's.
bool OnLine(const PageBox& line, const PageBox& word) {
  const int middle = word.CentreY();
  return (middle >= line.top && middle <= line.bottom) || (line.CentreY() >= word.top && line.CentreY() <= word.bottom);
}

}  // namespace

std::vector<PageLine> PageLines(const std::vector<varn_hocr_word>& words) {
  std::vector<const varn_hocr_word*> order;
  for (const varn_hocr_word& word : words)
    if (!word.text.empty()) order.push_back(&word);
  std::sort(order.begin(), order.end(),
            [](const varn_hocr_word* a, const varn_hocr_word* b) { return a->top + a->bottom < b->top + b->bottom; });
  std::vector<PageLine> lines;
  for (const varn_hocr_word* word : order) {
    const PageBox box = WordBox(*word);
    auto line = std::find_if(lines.rbegin(), lines.rend(), [&](const PageLine& l) { return OnLine(l.box, box); });
    if (line == lines.rend()) {
      lines.push_back({{*word}, box});
      continue;
    }
    line->words.push_back(*word);
    line->box = line->box.United(box);
  }
  for (PageLine& line : lines)
    std::sort(line.words.begin(), line.words.end(),
              [](const varn_hocr_word& a, const varn_hocr_word& b) { return a.left < b.left; });
  std::sort(lines.begin(), lines.end(), [](const PageLine& a, const PageLine& b) { return a.box.top < b.box.top; });
  return lines;
}
