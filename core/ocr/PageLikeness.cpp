/*
 * Reduces a page image and its recognised words to a small signature, then scores one signature
 * against another. Of turns pixels into a blurred grid of ink density and word centres into
 * millimetres; Layout correlates the grids, Words looks for matching words near their places, and
 * Likeness combines the two scores. The sample sets the grid, the reach of the shifts and the
 * words sought, so swapping the arguments can change the score.
 */
#include "PageLikeness.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr int kInkLevel = 160;  // grey below this is ink

double Correlation(const cv::Mat& a, const cv::Mat& b) {
  cv::Scalar mean_a, dev_a, mean_b, dev_b;
  cv::meanStdDev(a, mean_a, dev_a);
  cv::meanStdDev(b, mean_b, dev_b);
  // A grid without variation, such as a blank page, has no deviation to divide by, so it scores 0
  // even against another blank page.
  if (dev_a[0] <= 1e-9 || dev_b[0] <= 1e-9) return 0;
  cv::Mat centred_a = a - mean_a[0], centred_b = b - mean_b[0];
  // meanStdDev divides by the number of cells, so total() brings the result into the range -1 to
  // 1.
  return centred_a.dot(centred_b) / (a.total() * dev_a[0] * dev_b[0]);
}

// `page` moved by (dx, dy) cells, the cells moved in from outside left empty.
cv::Mat Shifted(const cv::Mat& page, int dx, int dy) {
  cv::Mat moved = cv::Mat::zeros(page.size(), page.type());
  // With dx = 1 on 26 columns, columns 0 to 24 land on 1 to 25 and column 0 stays empty.
  const cv::Rect from(std::max(0, -dx), std::max(0, -dy), page.cols - std::abs(dx), page.rows - std::abs(dy));
  const cv::Rect to(std::max(0, dx), std::max(0, dy), from.width, from.height);
  if (from.width > 0 && from.height > 0) page(from).copyTo(moved(to));
  return moved;
}

}  // namespace

std::string PageLikeness::Folded(const std::string& text) {
  std::string folded;
  for (unsigned char c : text) {
    if (std::isdigit(c)) return "";
    // Bytes from 0x80 up belong to UTF-8 letters and are kept; punctuation is dropped, so "Total:"
    // folds to "total".
    if (std::isalpha(c) || c >= 0x80) folded += static_cast<char>(std::tolower(c));
  }
  return folded.size() >= 3 ? folded : "";
}

PageSignature PageLikeness::Of(const cv::Mat& image, const std::vector<varn_hocr_word>& words, double cell_mm) {
  PageSignature signature;
  if (image.empty()) return signature;
  cv::Mat grey = image;
  if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  if (image.channels() == 4) cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
  cv::Mat ink;
  cv::threshold(grey, ink, kInkLevel, 1.0, cv::THRESH_BINARY_INV);
  // In floating point the area average below gives the share of ink in a cell; in 8 bits it would
  // round to 0 or 1.
  ink.convertTo(ink, CV_32F);
  const double mm_per_px = kPageWidthMm / grey.cols;
  const double cell_px = cell_mm / mm_per_px;
  // An image 2480 pixels wide has about 94.5 pixels to an 8 mm cell, hence 26 columns, as has the
  // same page at half the resolution.
  const cv::Size cells(std::max(1, static_cast<int>(std::lround(grey.cols / cell_px))),
                       std::max(1, static_cast<int>(std::lround(grey.rows / cell_px))));
  cv::resize(ink, signature.ink, cells, 0, 0, cv::INTER_AREA);
  cv::GaussianBlur(signature.ink, signature.ink, cv::Size(3, 3), 0.8);
  signature.cell_mm = cell_mm;
  for (const varn_hocr_word& word : words) {
    std::string text = Folded(word.text);
    if (text.empty()) continue;
    signature.words.push_back(
        {std::move(text), cv::Point2f(static_cast<float>((word.left + word.right) / 2.0 * mm_per_px),
                                      static_cast<float>((word.top + word.bottom) / 2.0 * mm_per_px))});
  }
  return signature;
}

double PageLikeness::Layout(const PageSignature& sample, const PageSignature& page) {
  if (sample.empty() || page.empty()) return 0;
  cv::Mat other = page.ink;
  if (other.size() != sample.ink.size()) {
    // Pages of another size than the sample are compared on the sample's grid, so a size
    // difference shows as a poor match rather than as an error.
    cv::Mat fitted = cv::Mat::zeros(sample.ink.size(), CV_32F);
    const cv::Rect common(0, 0, std::min(other.cols, fitted.cols), std::min(other.rows, fitted.rows));
    other(common).copyTo(fitted(common));
    other = fitted;
  }
  // Cells of 5 mm are tried at 25 shifts of up to 10 mm each way, cells of 8 mm at 9 shifts of up
  // to 8 mm.
  const int reach = sample.cell_mm < PageLikeness::kFastCellMm ? 2 : 1;
  double best = 0;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) best = std::max(best, Correlation(sample.ink, Shifted(other, dx, dy)));
  return std::clamp(best, 0.0, 1.0);
}

double PageLikeness::Words(const PageSignature& sample, const PageSignature& page,
                           const std::map<std::string, double>& weights) {
  double total = 0, matched = 0;
  const float radius = static_cast<float>(kWordRadiusMm);
  for (const PageSignature::Word& word : sample.words) {
    const auto weight = weights.find(word.text);
    const double w = weight == weights.end() ? 1.0 : weight->second;
    total += w;
    for (const PageSignature::Word& candidate : page.words) {
      if (candidate.text != word.text) continue;
      const cv::Point2f apart = candidate.centre - word.centre;
      // The page word is not used up, so two equal sample words close together can both match it;
      // the break counts a sample word once.
      if (std::abs(apart.x) <= radius && std::abs(apart.y) <= radius) {
        matched += w;
        break;
      }
    }
  }
  return total > 0 ? matched / total : 0;
}

double PageLikeness::Likeness(const PageSignature& sample, const PageSignature& page,
                              const std::map<std::string, double>& weights, bool use_words) {
  const double layout = Layout(sample, page);
  if (!use_words || sample.words.empty() || page.words.empty()) return layout;
  return (layout + Words(sample, page, weights)) / 2;
}
