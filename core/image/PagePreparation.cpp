/*
 * Whitens the paper and blackens the text of 8-bit grey and three-channel pages. PreparePageImage
 * shrinks the page first, may drop its colour next, and then sends one grey plane or the three
 * split channels through Cleaned, which relies on Background for the paper's brightness. Pages
 * that do not qualify come back as they came, with changed left false.
 */
#include "PagePreparation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

// The paper under the text: the page closed by a window wider than strokes, then smoothed.
cv::Mat Background(const cv::Mat& channel, int dpi) {
  // At 300 dpi this is 25, and the closing below runs at quarter scale with 25 / 4 | 1 = 7 pixels,
  // about 28 of the page's; the | 1 keeps both sizes odd.
  const int size = std::max(15, (dpi > 0 ? dpi : 200) / 12) | 1;
  cv::Mat small, closed;
  cv::resize(channel, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
  cv::morphologyEx(small, closed, cv::MORPH_CLOSE,
                   cv::getStructuringElement(cv::MORPH_RECT, {size / 4 | 1, size / 4 | 1}));
  cv::medianBlur(closed, closed, 5);
  cv::Mat background;
  cv::resize(closed, background, channel.size(), 0, 0, cv::INTER_LINEAR);
  return background;
}

// Divides the background out, then stretches the darkest percent to black.
cv::Mat Cleaned(const cv::Mat& channel, int dpi) {
  cv::Mat flat;
  // Paper of 200 with ink of 50 gives 50 * 255 / 200, about 64, while the paper itself becomes
  // 255; the floor of 1 keeps the divisor from being zero.
  cv::divide(channel, cv::max(Background(channel, dpi), 1), flat, 255.0);
  int histogram[256] = {};
  for (int y = 0; y < flat.rows; ++y) {
    const uchar* row = flat.ptr<uchar>(y);
    for (int x = 0; x < flat.cols; ++x) ++histogram[row[x]];
  }
  const long long dark = static_cast<long long>(flat.total()) / 200;  // half a percent
  int low = 0;
  for (long long seen = 0; low < 200 && (seen += histogram[low]) < dark;) ++low;
  cv::Mat stretched;
  // With low at 55 the factor is 255 / 200: 55 maps to 0 and 255 stays 255.
  flat.convertTo(stretched, CV_8U, 255.0 / std::max(1, 255 - low), -low * 255.0 / std::max(1, 255 - low));
  return stretched;
}

double Colourfulness(const cv::Mat& colour) {
  std::vector<cv::Mat> channels;
  cv::split(colour, channels);
  cv::Mat rg, gb;
  cv::absdiff(channels[2], channels[1], rg);
  cv::absdiff(channels[1], channels[0], gb);
  return (cv::mean(rg)[0] + cv::mean(gb)[0]) / 2;
}

}  // namespace

bool IsBilevelImage(const cv::Mat& image) {
  if (image.empty() || image.depth() != CV_8U) return false;
  cv::Mat grey = image;
  if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  if (grey.channels() != 1) return false;
  cv::Mat middle;
  cv::inRange(grey, 1, 254, middle);
  return cv::countNonZero(middle) == 0;
}

PagePreparation PreparePageImage(const cv::Mat& image, int dpi) {
  PagePreparation result{image, dpi, false};
  if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3) ||
      IsBilevelImage(image))
    return result;
  cv::Mat page = image;
  if (dpi > PagePreparation::kHighestDpi) {
    const double scale = static_cast<double>(PagePreparation::kHighestDpi) / dpi;
    cv::resize(image, page, cv::Size(), scale, scale, cv::INTER_AREA);
    result.dpi = PagePreparation::kHighestDpi;
  }
  if (page.channels() == 3 && Colourfulness(page) < PagePreparation::kGreyColourfulness)
    cv::cvtColor(page, page, cv::COLOR_BGR2GRAY);
  if (page.channels() == 1) {
    // result.dpi already holds the reduced value, so the background window fits the page as it now
    // is.
    result.image = Cleaned(page, result.dpi);
  } else {
    std::vector<cv::Mat> channels;
    cv::split(page, channels);
    for (cv::Mat& channel : channels) channel = Cleaned(channel, result.dpi);
    cv::merge(channels, result.image);
  }
  result.changed = true;
  return result;
}
