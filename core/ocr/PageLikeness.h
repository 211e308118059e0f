#pragma once
// How much a page looks like a document type's sample page, for type detection and
// splitting. Two measures, each from 0 (unlike) to 1 (the same):
//   layout: the ink of both pages on a grid of square cells (kFastCellMm, or kFineCellMm when
//           precise), smoothed, compared by normalised correlation at the best shift of up to
//           a cell or two (scanning moves and tilts pages by a few millimetres);
//   words:  the sample's words (lower case, three letters or more, no digits: labels, not
//           values) found again on the page within kWordRadiusMm of their place, each counted
//           by its weight (TypeDetection weighs words that few types share more).
// The likeness is the layout alone when either page has no words, else the mean of both.
// Places are measured relative to the image's width, in millimetres of an A4 width
// (kPageWidthMm), so that a sample and a page compare whatever resolution each records.

#include "varn_HOCR.h"

#include <opencv2/core.hpp>

#include <map>
#include <string>
#include <vector>

struct PageSignature {
  struct Word {
    std::string text;    // folded
    cv::Point2f centre;  // millimetres
  };
  cv::Mat ink;  // CV_32F ink density per cell
  double cell_mm = 0;
  std::vector<Word> words;
  bool empty() const { return ink.empty(); }
};

class PageLikeness {
 public:
  static constexpr double kFastCellMm = 8;
  static constexpr double kFineCellMm = 5;
  static constexpr double kWordRadiusMm = 12;
  static constexpr double kPageWidthMm = 210;

  // The signature of a page image (grey or colour) with its words (pixels).
  static PageSignature Of(const cv::Mat& image, const std::vector<varn_hocr_word>& words, double cell_mm);
  // The word as the comparison folds it; empty when it does not count (short, with digits).
  static std::string Folded(const std::string& text);

  static double Layout(const PageSignature& sample, const PageSignature& page);
  // `weights`: of folded words; a word missing there weighs 1.
  static double Words(const PageSignature& sample, const PageSignature& page,
                      const std::map<std::string, double>& weights);
  static double Likeness(const PageSignature& sample, const PageSignature& page,
                         const std::map<std::string, double>& weights, bool use_words);
};
