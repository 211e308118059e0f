#pragma once
// What varn_field_proc::ProcessFile read from one crop. The caller sets the page's words and
// the crop's place on the page (needed by the "varn_ascii2hocr" engine, which takes the
// words inside the crop instead of reading its image).

#include <opencv2/core.hpp>

#include <string>

class varn_HOCR;

struct C_Varnex_OCRResultInfo {
  int confidence = 0;                    // 0–100
  std::string value;                     // after the column's rules
  std::string raw_text;                  // as the engine read it (for a mark, its measure)
  std::string engine;                    // the engine that read it
  const varn_HOCR* page_hocr = nullptr;  // in: the page's words (image pixels)
  cv::Rect page_rect;                    // in: the crop on the page, in the words' pixels
};
