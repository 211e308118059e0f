#pragma once
// Ruling lines of forms and tables: long thin strokes, horizontal or vertical, drawn between
// and around the text. OCR reads a ruled or boxed table badly: a box makes its layout analysis
// take the table for a picture and drop its words, and strokes beside small text are read as
// "|", "l" or "1" or swallow a lone digit. The page read for its words has them painted out;
// filled areas (bands, logos, shading) and the text itself are left alone.

#include <opencv2/core.hpp>

struct RulingLineSizes {
  double shortest_mm = 15;  // a shorter stroke is not a line (a large title's stems are shorter)
  double thickest_mm = 2;   // a thicker one is a filled area
};

// The ink pixels of the ruling lines of an 8-bit grey page (255 on a line, else 0) at `dpi`
// (0: 200).
cv::Mat RulingLineMask(const cv::Mat& grey, int dpi, const RulingLineSizes& sizes = {});
// A copy of the page with its ruling lines turned to paper (white).
cv::Mat WithoutRulingLines(const cv::Mat& grey, int dpi, const RulingLineSizes& sizes = {});
