#pragma once
// What a capture zone's crop goes through before it is read: the zone fitted to its ink, a
// background threshold, noise removal, and strokes thinned or thickened. Crops are 8-bit grey
// with dark ink on light paper.

#include <opencv2/core.hpp>

#include <string>

struct ZoneTreatment {
  bool fit_to_ink = false;    // "adjusttotext" "true"
  std::string threshold;      // "backgroundmode": "GAUSSIAN", "MEAN"; anything else off
  bool remove_noise = false;  // "backgroundfilter" "true"
  int erode = 0, dilate = 0;  // "erode", "dilate": 0 off, 1 medium, 2 strong
};

// The part of `zone` (clipped to the image) that holds ink, with a margin of 2 pixels; the
// clipped zone itself when it holds none.
cv::Rect FitZoneToInk(const cv::Mat& grey, const cv::Rect& zone);
// The crop after the threshold, the noise removal and the stroke changes, in that order.
cv::Mat TreatZoneCrop(const cv::Mat& crop, const ZoneTreatment& treatment);
// Ink pixels (darker than mid-grey) in percent of the crop's pixels; 0 for an empty crop.
double InkRatio(const cv::Mat& crop);
// Separate blobs of ink (8-connected), leaving out specks of fewer than 4 pixels.
int InkBlobCount(const cv::Mat& crop);
// A one-line crop without the dust on its paper: blobs of ink under a tenth of the crop's
// height both ways that lie farther than a quarter of its height from any larger blob turn to
// paper; a decimal point or a dot beside the text stays.
cv::Mat WithoutStraySpecks(const cv::Mat& crop);
