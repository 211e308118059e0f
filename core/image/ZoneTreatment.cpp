/*
 * Measures and cleans the ink in grey crops. InkMask, which counts levels up to 127 as ink, serves
 * the zone fitting, the ink ratio and the blob count, while WithoutStraySpecks uses a higher level
 * of its own. TreatZoneCrop chains the threshold, a median filter and the stroke changes, and a
 * stage that is off passes the same pixels on.
 */
#include "ZoneTreatment.h"

#include <opencv2/imgproc.hpp>

namespace {

constexpr int kInkLevel = 128;
constexpr int kFitMargin = 2;
constexpr int kMinBlobPixels = 4;

// Ink as white on black, for OpenCV's counting and morphology.
cv::Mat InkMask(const cv::Mat& grey) {
  cv::Mat mask;
  cv::threshold(grey, mask, kInkLevel - 1, 255, cv::THRESH_BINARY_INV);
  return mask;
}

cv::Mat Threshold(const cv::Mat& crop, const std::string& mode) {
  if (mode != "GAUSSIAN" && mode != "MEAN") return crop;
  const int method = mode == "GAUSSIAN" ? cv::ADAPTIVE_THRESH_GAUSSIAN_C : cv::ADAPTIVE_THRESH_MEAN_C;
  // The neighbourhood spans a few strokes: large enough for text, odd as OpenCV needs it.
  int block = std::max(3, (std::min(crop.cols, crop.rows) / 4) | 1);
  // A crop whose shorter side is 40 pixels gets 40 / 4 | 1 = 11; the cap of 51 is odd too.
  block = std::min(block, 51);
  cv::Mat out;
  // A pixel turns white when it is brighter than its neighbourhood's mean less 10, so even paper,
  // where pixel and mean are equal, stays white.
  cv::adaptiveThreshold(crop, out, 255, method, cv::THRESH_BINARY, block, 10);
  return out;
}

// Strokes grow (thicken) or shrink (thin) by a square of 2 or 3 pixels: ink is dark, so
// growing ink is a minimum filter of the grey crop.
cv::Mat ChangeStrokes(const cv::Mat& crop, int strength, bool thicken) {
  if (strength <= 0) return crop;
  const int side = strength >= 2 ? 3 : 2;
  cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {side, side});
  cv::Mat out;
  if (thicken)
    cv::erode(crop, out, kernel);
  else
    cv::dilate(crop, out, kernel);
  return out;
}

}  // namespace

cv::Rect FitZoneToInk(const cv::Mat& grey, const cv::Rect& zone) {
  const cv::Rect clipped = zone & cv::Rect(0, 0, grey.cols, grey.rows);
  if (clipped.empty()) return clipped;
  std::vector<cv::Point> ink;
  cv::findNonZero(InkMask(grey(clipped)), ink);
  if (ink.empty()) return clipped;
  cv::Rect box = cv::boundingRect(ink);
  // The box is relative to the clipped zone: ink at column 5 of a zone starting at 100 gives 100 +
  // 5 - 2 = 103.
  box.x += clipped.x - kFitMargin;
  box.y += clipped.y - kFitMargin;
  box.width += 2 * kFitMargin;
  box.height += 2 * kFitMargin;
  return box & clipped;
}

cv::Mat TreatZoneCrop(const cv::Mat& crop, const ZoneTreatment& treatment) {
  if (crop.empty()) return crop.clone();
  cv::Mat out = Threshold(crop, treatment.threshold);
  if (treatment.remove_noise) {
    cv::Mat clean;
    cv::medianBlur(out, clean, 3);
    out = clean;
  }
  out = ChangeStrokes(out, treatment.dilate, true);
  out = ChangeStrokes(out, treatment.erode, false);
  // With every stage off, out still shares the caller's pixels, so it is copied.
  return out.data == crop.data ? out.clone() : out;
}

double InkRatio(const cv::Mat& crop) {
  if (crop.empty()) return 0;
  return 100.0 * cv::countNonZero(InkMask(crop)) / static_cast<double>(crop.total());
}

int InkBlobCount(const cv::Mat& crop) {
  if (crop.empty()) return 0;
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(InkMask(crop), labels, stats, centroids, 8);
  int blobs = 0;
  // Label 0 is the background, so the blobs start at 1.
  for (int i = 1; i < count; ++i)
    if (stats.at<int>(i, cv::CC_STAT_AREA) >= kMinBlobPixels) ++blobs;
  return blobs;
}

cv::Mat WithoutStraySpecks(const cv::Mat& crop) {
  cv::Mat ink, labels, stats, centroids;
  cv::threshold(crop, ink, 160, 255, cv::THRESH_BINARY_INV);
  const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8);
  // For a crop 40 rows high this is 4 pixels, and the reach below is 10.
  const int small = std::max(2, crop.rows / 10);
  auto is_small = [&](int i) {
    return stats.at<int>(i, cv::CC_STAT_WIDTH) <= small && stats.at<int>(i, cv::CC_STAT_HEIGHT) <= small;
  };
  // Collects the larger blobs, then grows them by the reach; a speck that touches the grown area
  // is kept.
  cv::Mat near = cv::Mat::zeros(crop.size(), CV_8UC1);
  for (int i = 1; i < count; ++i)
    if (!is_small(i)) near.setTo(255, labels == i);
  const int reach = std::max(1, crop.rows / 4);
  cv::dilate(near, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * reach + 1, 2 * reach + 1}));
  cv::Mat cleaned = crop.clone(), speck;
  for (int i = 1; i < count; ++i) {
    if (!is_small(i)) continue;
    speck = labels == i;
    if (cv::countNonZero(speck & near) > 0) continue;
    cv::dilate(speck, speck, cv::Mat());  // with its grey edge
    cleaned.setTo(255, speck);
  }
  return cleaned;
}
