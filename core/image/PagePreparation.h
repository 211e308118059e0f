#pragma once
// Image preparation of colour and grey pages before they are read ("IMGPREPRO"): the paper's
// background (shadows, tint, uneven light) is divided out so it turns white, the text's
// contrast is stretched to full black, a colour page without colour becomes grey, and a page
// scanned above 300 dpi is brought down to 300 dpi. Black-and-white pages are left alone.

#include <opencv2/core.hpp>

struct PagePreparation {
  static constexpr int kHighestDpi = 300;
  // Mean difference between a pixel's channels (of 255) below which a colour page is grey.
  static constexpr double kGreyColourfulness = 6.0;

  cv::Mat image;  // the prepared page
  int dpi = 0;    // its resolution (the page's, or kHighestDpi when it was reduced)
  bool changed = false;
};

// True for an image with only black and white pixels (a bilevel scan).
bool IsBilevelImage(const cv::Mat& image);
// The page prepared; `dpi` is the page's resolution (0: unknown, never reduced).
PagePreparation PreparePageImage(const cv::Mat& image, int dpi);
