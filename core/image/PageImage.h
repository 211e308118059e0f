#pragma once
// Page images on disk, told by their content (PageFileKindOf), never by their names: TIFF
// through libtiff (every frame of a multipage file, any compression libtiff reads, CCITT G4
// included), JPEG, PNG and BMP through OpenCV once their headers passed the intake checks
// (PageFileCheck.h); no other file reaches a decoder.

#include <opencv2/core.hpp>

#include <string>

// Frames of a TIFF file (1 for other images, 0 when the file cannot be read).
int PageImageFrameCount(const std::string& path);
// One frame as an 8-bit BGR image; empty when it cannot be read or is refused (over the
// pixel limit, a kind the system does not take).
cv::Mat LoadPageImage(const std::string& path, int frame = 0);
// The same, throwing IntakeRefused with the reason (the file named `name`) instead of
// giving an empty image.
cv::Mat DecodePageImage(const std::string& path, int frame, const std::string& name);
// The image a viewer paints: the first frame, read whole so the file stays free; empty
// when it cannot be read.
cv::Mat LoadFromStream(const std::string& path);

// What a page image file records about itself, from its headers alone: pixel size,
// resolution in dots per inch (0 on an axis the file records none for: TIFF tags, PNG pHYs,
// JPEG JFIF density, BMP pixels per metre) and bits per pixel (samples times bits per
// sample); all 0 when the file cannot be read or is no JPEG, PNG, TIFF or BMP image.
struct PageImageInfo {
  int width = 0, height = 0;
  double x_resolution = 0, y_resolution = 0;
  int bits_per_pixel = 0;
};
// Of the first frame, as LoadFromStream shows it (a JPEG or PNG turned by the EXIF
// orientation it records), or of a TIFF's frame `frame`.
PageImageInfo ReadPageImageInfo(const std::string& path, int frame = 0);
// The size DecodePageImage would give the frame, from the headers alone: the intake takes a
// page it keeps unchanged without decoding it. Throws IntakeRefused for every reason the
// headers show (those of CheckPageImageFile, a frame the file has not, a TIFF page of a kind
// libtiff cannot decode); damage in the pixel data itself shows only when the page is read.
cv::Size PageImageSizeFromHeaders(const std::string& path, int frame, const std::string& name);
// Encodes by the file's extension and writes through WriteFileAtomically; throws on failure.
// A TIFF records `dpi` as its resolution when it is given.
void SavePageImage(const cv::Mat& image, const std::string& path, double dpi = 0);
// The bytes SavePageImage writes.
std::string EncodePageImage(const cv::Mat& image, const std::string& path, double dpi = 0);
// The extension that the file's content calls for, whatever its name (".tif", ".png", ".jpg",
// ".bmp" or ".gif"); empty for anything else. A page kept in a batch is named by it.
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
