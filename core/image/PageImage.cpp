#include "PageImage.h"

#include "files/AtomicFile.h"

#include <common/TextUtils.h>

#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace {

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiff(const std::string& path) {
  // libtiff reports problems through its handlers; the callers check the results instead.
  TIFFSetWarningHandler(nullptr);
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
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t*>(rgba.data), ORIENTATION_TOPLEFT,
                                 0))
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

std::string PageImageContentExtension(const std::string& path) {
  char head[8] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
  const std::pair<std::string_view, const char*> signatures[] = {{std::string_view("II*\0", 4), ".tif"},
                                                                 {std::string_view("MM\0*", 4), ".tif"},
                                                                 {"\x89PNG", ".png"},
                                                                 {"\xFF\xD8\xFF", ".jpg"},
                                                                 {"BM", ".bmp"},
                                                                 {"GIF8", ".gif"}};
  for (const auto& [signature, extension] : signatures)
    if (bytes.starts_with(signature)) return extension;
  return "";
}

int PageImageFrameCount(const std::string& path) {
  if (!IsTiffFile(path)) return cv::haveImageReader(path) ? 1 : 0;
  TiffHandle tiff = OpenTiff(path);
  return tiff ? static_cast<int>(TIFFNumberOfDirectories(tiff.get())) : 0;
}

cv::Mat LoadPageImage(const std::string& path, int frame) {
  if (IsTiffFile(path)) return ReadTiffFrame(path, frame);
  return frame == 0 ? cv::imread(path, cv::IMREAD_COLOR) : cv::Mat();
}

cv::Mat LoadFromStream(const std::string& path) { return LoadPageImage(path, 0); }

void SavePageImage(const cv::Mat& image, const std::string& path) {
  std::string extension = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
  std::vector<uchar> bytes;
  if (extension.empty() || !cv::imencode(extension, image, bytes))
    throw std::runtime_error("Cannot encode the image " + path);
  WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// Ink as 1, paper as 0, at most 600 pixels wide: enough for the line profile and fast.
cv::Mat InkMask(const cv::Mat& image) {
  cv::Mat grey;
  if (image.channels() == 1)
    grey = image;
  else
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  double scale = std::min(1.0, 600.0 / grey.cols);
  cv::Mat small;
  cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
  cv::Mat ink;
  cv::threshold(small, ink, 0, 1, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  return ink;
}

// How sharply the rows separate into lines and gaps at this rotation.
double RowProfileSharpness(const cv::Mat& ink, double degrees) {
  cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(ink.cols / 2.0f, ink.rows / 2.0f), degrees, 1.0);
  cv::Mat turned;
  cv::warpAffine(ink, turned, rotation, ink.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::Mat rows;
  cv::reduce(turned, rows, 1, cv::REDUCE_SUM, CV_64F);
  double sharpness = 0;
  for (int r = 1; r < rows.rows; ++r) {
    double step = rows.at<double>(r) - rows.at<double>(r - 1);
    sharpness += step * step;
  }
  return sharpness;
}

double BestAngle(const cv::Mat& ink, double from, double to, double step) {
  double best = 0, best_sharpness = -1;
  for (double angle = from; angle <= to + 1e-9; angle += step) {
    double sharpness = RowProfileSharpness(ink, angle);
    if (sharpness > best_sharpness) best = angle, best_sharpness = sharpness;
  }
  return best;
}

}  // namespace

double EstimateSkewDegrees(const cv::Mat& image) {
  if (image.empty()) return 0;
  cv::Mat ink = InkMask(image);
  if (cv::countNonZero(ink) == 0) return 0;
  double coarse = BestAngle(ink, -10, 10, 0.5);
  // The rotation that straightens the page is the opposite of its tilt.
  return -BestAngle(ink, coarse - 0.5, coarse + 0.5, 0.1);
}

cv::Mat RotatePageImage(const cv::Mat& image, double degrees) {
  cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(image.cols / 2.0f, image.rows / 2.0f), degrees, 1.0);
  cv::Mat turned;
  cv::warpAffine(image, turned, rotation, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
  return turned;
}

namespace {

// True when more than half of the line's pixels are dark.
bool IsDarkLine(const cv::Mat& grey_line) {
  const int dark = static_cast<int>(grey_line.total()) - cv::countNonZero(grey_line >= 128);
  return dark * 2 > static_cast<int>(grey_line.total());
}

}  // namespace

cv::Rect PageInsideBorders(const cv::Mat& image) {
  if (image.empty()) return {};
  cv::Mat grey;
  if (image.channels() == 1)
    grey = image;
  else
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  int top = 0, bottom = grey.rows, left = 0, right = grey.cols;
  while (top < grey.rows / 4 && IsDarkLine(grey.row(top))) ++top;
  while (bottom > grey.rows - grey.rows / 4 && IsDarkLine(grey.row(bottom - 1))) --bottom;
  while (left < grey.cols / 4 && IsDarkLine(grey(cv::Range(top, bottom), cv::Range(left, left + 1)))) ++left;
  while (right > grey.cols - grey.cols / 4 && IsDarkLine(grey(cv::Range(top, bottom), cv::Range(right - 1, right))))
    --right;
  return cv::Rect(left, top, right - left, bottom - top);
}
