#pragma once
// Finds a trigger's condition in the words of one page: its text (`trigger_textexist`, with
// up to `trigger_fuzziness` OCR errors, optionally only at a word's start) or its regular
// expression (`trigger_regexpexist`, run under PCRE2's match limits), among the words whose
// centre lies in the trigger's search area (`trigger_area` around `trigger_zone`). Words are
// read line by line, left to right; a text may run over several words of a line.

#include "varn_HOCR.h"

#include <opencv2/core/types.hpp>

#include <string>
#include <vector>

class C_Varnex_Shared_OCR_Trigger;

struct TriggerHit {
  bool found = false;
  cv::Rect rect;               // the words that hold the match, image pixels
  std::string text;            // what was matched, as the page's words read
  std::string error;           // a configured expression that could not run (not found then)
  bool by_expression = false;  // found by the regular expression, not the text
};

class TriggerSearch {
 public:
  // Millimetres the search grows the trigger's rectangle by, per area code.
  static constexpr double kNearWordMm = 10;
  static constexpr double kWideMm = 40;

  // The words of the page and its resolution (dots per inch).
  TriggerSearch(const std::vector<varn_hocr_word>& words, double dpi);

  TriggerHit Find(const C_Varnex_Shared_OCR_Trigger& trigger) const;

  // The area searched, image pixels (the whole page for code 1).
  cv::Rect SearchArea(const C_Varnex_Shared_OCR_Trigger& trigger) const;

  // Edits allowed for a text of `length` characters at fuzziness `fuzziness`: the fuzziness,
  // but always fewer than half the text, so that a short text is not found everywhere.
  static int AllowedEdits(int fuzziness, size_t length);
  // The first place where `needle` occurs in `text` with at most `edits` edits (insertions,
  // deletions, substitutions), ignoring case: the start and end offsets into `text`, or
  // false. An exact match may lie inside a word, an inexact one holds whole words. With
  // `word_start` the match begins at the start of a word (after a blank).
  static bool FuzzyFind(const std::string& text, const std::string& needle, int edits, bool word_start, size_t& begin,
                        size_t& end);

 private:
  struct Line {
    std::string text;
    std::vector<size_t> starts;  // offset of each word in `text`
    std::vector<const varn_hocr_word*> words;
  };
  std::vector<Line> LinesIn(const cv::Rect& area) const;
  static cv::Rect WordsRect(const Line& line, size_t begin, size_t end);
  double Px(double mm) const { return mm * dpi_ / 25.4; }

  const std::vector<varn_hocr_word>& words_;
  double dpi_;
};
