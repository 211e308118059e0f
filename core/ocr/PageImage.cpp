/*
 * Loads, counts and saves page images so that callers need not care about the file format. The
 * extension decides the path: TIFF files go through libtiff, with one frame per directory, and
 * others through OpenCV with a single frame 0. Both ways of loading give 8-bit BGR pixels, or an
 * empty image on failure, whereas saving throws when the image can't be encoded.
 */
#include "PageImage.h"

#include "batch/AtomicFile.h"

#include <common/TextUtils.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <memory>
#include <stdexcept>

namespace {

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiff(const std::string& path) {
  // libtiff reports problems through its handlers; the callers check the results instead.
  TIFFSetWarningHandler(nullptr);
  // Both handlers are global to libtiff, so this silences it for the whole process.
  TIFFSetErrorHandler(nullptr);
  return TiffHandle(TIFFOpen(path.c_str(), "r"));
}

cv::Mat ReadTiffFrame(const std::string& path, int frame) {
  TiffHandle tiff = OpenTiff(path);
  if (!tiff || !TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(frame))) return {};
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0) return {};
  cv::Mat rgba(static_cast<int>(height), static_cast<int>(width), CV_8UC4);
  // Rows are asked for from the top, as cv::Mat keeps them; libtiff's default puts the bottom row
  // first.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t*>(rgba.data), ORIENTATION_TOPLEFT, 0))
    return {};
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

}  // namespace

bool IsTiffFile(const std::string& path) {
  std::string lower = ToLowerAscii(path);
  return lower.ends_with(".tif") || lower.ends_with(".tiff");
}

// A result of 0 means the file can't be opened as an image.
int PageImageFrameCount(const std::string& path) {
  if (!IsTiffFile(path)) return cv::haveImageReader(path) ? 1 : 0;
  TiffHandle tiff = OpenTiff(path);
  return tiff ? static_cast<int>(TIFFNumberOfDirectories(tiff.get())) : 0;
}

cv::Mat LoadPageImage(const std::string& path, int frame) {
  if (IsTiffFile(path)) return ReadTiffFrame(path, frame);
  return frame == 0 ? cv::imread(path, cv::IMREAD_COLOR) : cv::Mat();
}

void SavePageImage(const cv::Mat& image, const std::string& path) {
  // Takes the text from the last dot on, so "page.1.png" gives ".png"; a path without a dot gives
  // an empty extension and throws below.
  std::string extension = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
  std::vector<uchar> bytes;
  if (extension.empty() || !cv::imencode(extension, image, bytes))
    throw std::runtime_error("Cannot encode the image " + path);
  // Encoding is finished in memory by now, so a failed one never touches the existing file.
  WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
