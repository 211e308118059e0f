#pragma once
// What reading a zone gives: the text, its words with their boxes in page pixels, and the
// confidences (0–100) of each word and of the whole.

#include <string>
#include <vector>

struct OcrWord {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;
  int confidence = 0;
};

struct OcrResult {
  std::string text;  // lines joined by "\n", blanks around trimmed
  std::vector<OcrWord> words;
  int confidence = 0;
};
