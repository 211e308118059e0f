#pragma once
// Patch code sheets for tests: a white page at `dpi` with four bars across most of its
// height, wide (0.2") for "1" and narrow (0.08") for "0", narrow spaces between them, as a
// scanner sees a separator sheet. `lying` turns the page a quarter clockwise.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

inline cv::Mat PatchSheet(const std::string& bits, int dpi = 200, bool lying = false, double length = 0.7) {
  cv::Mat page(dpi * 11, static_cast<int>(dpi * 8.5), CV_8UC3, cv::Scalar(255, 255, 255));
  const int narrow = dpi * 8 / 100, wide = dpi * 20 / 100;
  const int top = static_cast<int>(page.rows * (1 - length) / 2), bottom = page.rows - top;
  int x = dpi;
  for (char bit : bits) {
    const int width = bit == '1' ? wide : narrow;
    cv::rectangle(page, cv::Point(x, top), cv::Point(x + width - 1, bottom), cv::Scalar(20, 20, 20), cv::FILLED);
    x += width + narrow;
  }
  if (lying) cv::rotate(page, page, cv::ROTATE_90_CLOCKWISE);
  return page;
}
