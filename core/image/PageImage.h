#pragma once
// Page images on disk: TIFF through libtiff (every frame of a multipage file, any
// compression libtiff reads, CCITT G4 included), other formats through OpenCV.

#include <opencv2/core.hpp>

#include <string>

// Frames of a TIFF file (1 for other images, 0 when the file cannot be read).
int PageImageFrameCount(const std::string& path);
// One frame as an 8-bit BGR or grey image; empty when it cannot be read.
cv::Mat LoadPageImage(const std::string& path, int frame = 0);
// The image a viewer paints: the first frame, read whole so the file stays free; empty
// when it cannot be read.
cv::Mat LoadFromStream(const std::string& path);

// What a page image file records about itself: pixel size, resolution in dots per inch (0 on
// an axis the file records none for: TIFF tags, PNG pHYs, JPEG JFIF density) and bits per
// pixel (samples times bits per sample); all 0 when the file cannot be read.
struct PageImageInfo {
  int width = 0, height = 0;
  double x_resolution = 0, y_resolution = 0;
  int bits_per_pixel = 0;
};
// Of the first frame, as LoadFromStream shows it.
PageImageInfo ReadPageImageInfo(const std::string& path);
// Encodes by the file's extension and writes through WriteFileAtomically; throws on failure.
void SavePageImage(const cv::Mat& image, const std::string& path);
bool IsTiffFile(const std::string& path);
// The extension that the file's content calls for, whatever its name (".tif", ".png", ".jpg",
// ".bmp" or ".gif"); empty for anything else. Files are read by their names' extensions, so
// a file without one (an upload's spool file) is linked under this name before it is read.
std::string PageImageContentExtension(const std::string& path);

// The angle in degrees (within ±10, counter-clockwise positive) by which the text lines of a
// scanned page are tilted: the angle whose rotation gives the sharpest row profile.
double EstimateSkewDegrees(const cv::Mat& image);
// Rotated about its centre by `degrees` (counter-clockwise), same size, white corners.
cv::Mat RotatePageImage(const cv::Mat& image, double degrees);
// The part of a scanned page inside its dark scanner borders: lines at each edge that are
// mostly dark are cut away, at most a quarter of the page from each side. The whole image
// when it has no such border.
cv::Rect PageInsideBorders(const cv::Mat& image);
