#include "RulingLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

constexpr int kDefaultDpi = 200;
constexpr double kInkBelow = 160;  // grey level under which a pixel is ink

int Pixels(double millimetres, int dpi) { return std::max(1, static_cast<int>(millimetres * dpi / 25.4 + 0.5)); }

// The strokes of `ink` at least `length` long along one axis and at most `thickest` across it.
// The ink is first thickened by a pixel or two across the axis so that a line left a little
// skewed, whose pixels step from one row to the next, still gives runs of its whole length.
cv::Mat Strokes(const cv::Mat& ink, bool horizontal, int length, int thickest, int slack) {
  auto kernel = [horizontal](int along, int across) {
    return cv::getStructuringElement(cv::MORPH_RECT, horizontal ? cv::Size(along, across) : cv::Size(across, along));
  };
  cv::Mat thick, runs, filled;
  cv::dilate(ink, thick, kernel(1, 2 * slack + 1));
  cv::morphologyEx(thick, runs, cv::MORPH_OPEN, kernel(length, 1));
  // What stays open with a kernel thicker than a line is a filled area, not a line.
  cv::morphologyEx(runs, filled, cv::MORPH_OPEN, kernel(1, thickest + 2 * slack + 1));
  cv::dilate(filled, filled, kernel(3, 3));
  runs.setTo(0, filled);
  return runs;
}

}  // namespace

cv::Mat RulingLineMask(const cv::Mat& grey, int dpi, const RulingLineSizes& sizes) {
  CV_Assert(grey.type() == CV_8UC1);
  if (dpi <= 0) dpi = kDefaultDpi;
  cv::Mat ink;
  cv::threshold(grey, ink, kInkBelow, 255, cv::THRESH_BINARY_INV);
  const int length = Pixels(sizes.shortest_mm, dpi), thickest = Pixels(sizes.thickest_mm, dpi);
  const int slack = std::max(1, dpi / 150);
  cv::Mat lines = Strokes(ink, true, length, thickest, slack) | Strokes(ink, false, length, thickest, slack);
  // The lines' own pixels with their grey edges (the ink was thickened, so the mask is wider
  // than the ink already; what lies beside a line but is not dark stays as it was).
  cv::Mat edges;
  cv::threshold(grey, edges, 230, 255, cv::THRESH_BINARY_INV);
  return lines & edges;
}

cv::Mat WithoutRulingLines(const cv::Mat& grey, int dpi, const RulingLineSizes& sizes) {
  cv::Mat page = grey.clone();
  page.setTo(255, RulingLineMask(grey, dpi, sizes));
  return page;
}
