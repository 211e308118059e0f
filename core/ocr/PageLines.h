#pragma once
// A page's words grouped into lines of text: from left to right, each word joins the line
// whose last word it overlaps in height (the nearest one; a speck of dust OCR read as a word,
// a fifth of the line's tallest word or less, is passed over, and a line of specks alone takes
// a word only when no line of words does), so a line is followed even when the page is a
// little skewed; a word over six times the page's middle word height (a rule or a margin's
// shadow read as a letter) stands on a line of its own that no word follows; lines from top
// to bottom by their first word. The Zaredor-Udu search and the capture-table reading look at
// pages this way.

#include "varn_HOCR.h"

#include <string>
#include <vector>

struct PageBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // image pixels
  int Height() const { return bottom - top; }
  int Width() const { return right - left; }
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
  // The smallest box holding both.
  PageBox United(const PageBox& other) const;
};

struct PageLine {
  std::vector<varn_hocr_word> words;  // left to right
  PageBox box;
  // The words from `first` to `last` (inclusive) joined by single spaces, and their box.
  std::string Text(size_t first, size_t last) const;
  PageBox Box(size_t first, size_t last) const;
};

PageBox WordBox(const varn_hocr_word& word);
// The words of a page as its lines, top to bottom.
std::vector<PageLine> PageLines(const std::vector<varn_hocr_word>& words);
