/*
 * Decodes, measures, encodes and straightens page images. Reading branches on the kind found in
 * the content: TIFF goes through OpenTiffFrame, which the decoder and the size query share so that
 * both apply the same header checks, while JPEG, PNG and BMP pass CheckPageImageFile before OpenCV
 * decodes them. Refusals travel as IntakeRefused, which LoadPageImage turns into an empty image.
 * The skew and border functions work on decoded images alone: EstimateSkewDegrees reduces the page
 * to an ink mask and searches for the angle with the sharpest rows, and PageInsideBorders trims
 * dark edges.
 */
#include "PageImage.h"

#include "PageFileCheck.h"
#include "TiffFile.h"
#include "files/AtomicFile.h"
#include "files/IntakeLimits.h"

#include <common/PathUtils.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

std::string TiffPagePart(int frame) { return frame == 0 ? "" : "page " + std::to_string(frame + 1) + ": "; }

// The file at its frame `frame`, whose size is within the pixel limit and whose kind of data
// libtiff's RGBA reader decodes (compression, photometric, bits): all read from its tags.
TiffHandle OpenTiffFrame(const std::string& path, int frame, const std::string& name, uint32_t& width,
                         uint32_t& height) {
  TiffHandle tiff = OpenTiffForReading(path);
  if (!tiff) RefuseIntake("image", name, "the TIFF file cannot be read");
  // A negative frame is caught before the cast to the unsigned tdir_t, where it would become a
  // large index. Frames count from 0 and messages from 1, so frame 2 is reported as page 3.
  if (frame < 0 || !TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(frame)))
    RefuseIntake("image", name, "it has no page " + std::to_string(frame + 1));
  width = 0, height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  CheckPixelLimit("image", name, width, height, TiffPagePart(frame));
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(tiff.get(), reason))
    RefuseIntake("image", name, TiffPagePart(frame) + "the TIFF page cannot be decoded");
  return tiff;
}

cv::Mat ReadTiffFrame(const std::string& path, int frame, const std::string& name) {
  uint32_t width = 0, height = 0;
  TiffHandle tiff = OpenTiffFrame(path, frame, name, width, height);
  // libtiff fills one 32-bit word a pixel, red in the lowest byte, rows of exactly `width`
  // words: the continuous 4-channel matrix of that size. White where a damaged file stops.
  cv::Mat rgba(static_cast<int>(height), static_cast<int>(width), CV_8UC4, cv::Scalar::all(255));
  // The top-left orientation makes the first matrix row the top of the page, whatever order the
  // file stores. The final 0 tells libtiff to go on after a decoding error instead of giving up
  // the page.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t*>(rgba.data), ORIENTATION_TOPLEFT,
                                 0))
    RefuseIntake("image", name, TiffPagePart(frame) + "the TIFF page cannot be decoded");
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

// JPEG, PNG and BMP, once their headers passed the checks: the bytes read once, and given to
// OpenCV only when they still start as the checked file did.
cv::Mat DecodeWithOpenCv(const std::string& path, const std::string& name, PageFileKind kind) {
  CheckPageImageFile(path, name);
  std::ifstream in(path, std::ios::binary);
  std::vector<uchar> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The check and this read open the path separately, so the kind is compared again on the very
  // bytes that are decoded.
  if (PageFileKindOfBytes(head) != kind) RefuseIntake("image", name, "the file changed while it was read");
  cv::Mat image = cv::imdecode(bytes, cv::IMREAD_COLOR);
  if (image.empty()) RefuseIntake("image", name, "the image cannot be decoded");
  return image;
}

}  // namespace

std::string PageImageContentExtension(const std::string& path) {
  switch (PageFileKindOf(path)) {
    case PageFileKind::Tiff:
      return ".tif";
    case PageFileKind::Png:
      return ".png";
    case PageFileKind::Jpeg:
      return ".jpg";
    case PageFileKind::Bmp:
      return ".bmp";
    case PageFileKind::Gif:
      return ".gif";
    case PageFileKind::Pdf:
    case PageFileKind::Unknown:
      break;
  }
  return "";
}

int PageImageFrameCount(const std::string& path) {
  switch (PageFileKindOf(path)) {
    case PageFileKind::Tiff: {
      TiffHandle tiff = OpenTiffForReading(path);
      return tiff ? static_cast<int>(TIFFNumberOfDirectories(tiff.get())) : 0;
    }
    case PageFileKind::Jpeg:
    case PageFileKind::Png:
    case PageFileKind::Bmp:
      return 1;
    default:
      return 0;
  }
}

cv::Mat DecodePageImage(const std::string& path, int frame, const std::string& name) {
  const PageFileKind kind = PageFileKindOf(path);
  if (kind == PageFileKind::Tiff) return ReadTiffFrame(path, frame, name);
  if (kind == PageFileKind::Jpeg || kind == PageFileKind::Png || kind == PageFileKind::Bmp) {
    if (frame != 0) RefuseIntake("image", name, "it has no page " + std::to_string(frame + 1));
    return DecodeWithOpenCv(path, name, kind);
  }
  CheckPageImageFile(path, name);  // refuses every other kind with its reason
  return {};
}

cv::Size PageImageSizeFromHeaders(const std::string& path, int frame, const std::string& name) {
  const PageFileKind kind = PageFileKindOf(path);
  if (kind == PageFileKind::Tiff) {
    uint32_t width = 0, height = 0;
    OpenTiffFrame(path, frame, name, width, height);
    return {static_cast<int>(width), static_cast<int>(height)};
  }
  // Other kinds are left to the check below, so a PDF asked for its second page is refused for
  // being a PDF.
  if (frame != 0 && (kind == PageFileKind::Jpeg || kind == PageFileKind::Png || kind == PageFileKind::Bmp))
    RefuseIntake("image", name, "it has no page " + std::to_string(frame + 1));
  CheckPageImageFile(path, name);  // refuses every other kind with its reason
  const PageImageInfo info = ReadPageImageInfo(path);
  return {info.width, info.height};
}

cv::Mat LoadPageImage(const std::string& path, int frame) {
  try {
    // Only refusals become an empty image; other exceptions reach the caller.
    return DecodePageImage(path, frame, GetFileNamePart(path));
  } catch (const IntakeRefused&) {
    return {};
  }
}

cv::Mat LoadFromStream(const std::string& path) { return LoadPageImage(path, 0); }

std::string EncodePageImage(const cv::Mat& image, const std::string& path, double dpi) {
  std::string extension = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
  std::vector<int> parameters;
  if (dpi > 0 && extension == ".tif") {
    // Rounded to the nearest whole number: 299.6 is recorded as 300. Only the exact spelling
    // ".tif" gets the resolution.
    const int whole = static_cast<int>(dpi + 0.5);
    parameters = {cv::IMWRITE_TIFF_RESUNIT, RESUNIT_INCH, cv::IMWRITE_TIFF_XDPI, whole, cv::IMWRITE_TIFF_YDPI, whole};
  }
  std::vector<uchar> bytes;
  if (extension.empty() || !cv::imencode(extension, image, bytes, parameters))
    throw std::runtime_error("Cannot encode the image " + path);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SavePageImage(const cv::Mat& image, const std::string& path, double dpi) {
  WriteFileAtomically(path, EncodePageImage(image, path, dpi));
}

namespace {

// Ink as 1, paper as 0, at most 600 pixels wide: enough for the line profile and fast.
cv::Mat InkMask(const cv::Mat& image) {
  cv::Mat grey;
  if (image.channels() == 1)
    grey = image;
  else
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  // Never enlarges: a page 2400 pixels wide shrinks by 0.25, one 500 wide keeps its size.
  double scale = std::min(1.0, 600.0 / grey.cols);
  cv::Mat small;
  cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
  cv::Mat ink;
  // Otsu's method picks the threshold from the page itself, so the 0 given is ignored. The
  // inverted result makes dark pixels 1, so that row sums count ink.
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
  // Squaring favours few abrupt changes over many gentle ones: one step of 100 adds 10,000, ten
  // steps of 10 add 1,000. Text lines level with the rows give the abrupt ones.
  for (int r = 1; r < rows.rows; ++r) {
    double step = rows.at<double>(r) - rows.at<double>(r - 1);
    sharpness += step * step;
  }
  return sharpness;
}

double BestAngle(const cv::Mat& ink, double from, double to, double step) {
  // Starting below 0 lets the first angle win even when it scores 0; on a tie the earlier angle
  // stays.
  double best = 0, best_sharpness = -1;
  // The small tolerance keeps the last angle when repeated additions of 0.1 overshoot slightly.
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
  // Without ink every angle scores 0 and the first would win, so a blank page would seem steeply
  // tilted.
  if (cv::countNonZero(ink) == 0) return 0;
  // Half-degree steps find the neighbourhood in 41 trials and tenths refine it in 11; tenths over
  // the whole range would take 201.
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
  // Needs a single channel, as countNonZero does. Values below 128 are dark, and a line exactly
  // half dark is no border.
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
  // The columns are measured only between the rows kept, so that dark bands at the top and bottom
  // do not count towards them. Of 1,000 rows at most 250 go at the top and 250 at the bottom, so
  // at least half remains.
  int top = 0, bottom = grey.rows, left = 0, right = grey.cols;
  while (top < grey.rows / 4 && IsDarkLine(grey.row(top))) ++top;
  while (bottom > grey.rows - grey.rows / 4 && IsDarkLine(grey.row(bottom - 1))) --bottom;
  while (left < grey.cols / 4 && IsDarkLine(grey(cv::Range(top, bottom), cv::Range(left, left + 1)))) ++left;
  while (right > grey.cols - grey.cols / 4 && IsDarkLine(grey(cv::Range(top, bottom), cv::Range(right - 1, right))))
    --right;
  return cv::Rect(left, top, right - left, bottom - top);
}
