/*
 * Loads the calibration that ties a scanned page to its template and maps points, rectangles and
 * zones between the two. Loading reads the file into a local object, then maps the page's centre
 * with it as a trial, and only a calibration that passes reaches the caller. Rectangles go from
 * millimetres to pixels, through one of the two homographies and back to millimetres; zones are in
 * pixels from start to end. All mappings share MapPoints, which applies the factors and refuses
 * results that cannot become whole pixels. Nothing is stored between calls.
 */
#include "qmk_canvas_calibration.h"

#include <opencv2/core/persistence.hpp>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

constexpr double kMmPerInch = 25.4;

bool IsFinite(double value) { return std::isfinite(value); }

// A 3x3 matrix of finite numbers, as doubles; empty when the node holds none.
cv::Mat ReadHomography(const cv::FileNode& node) {
  cv::Mat matrix;
  if (node.empty()) return {};
  node >> matrix;
  if (matrix.rows != 3 || matrix.cols != 3 || matrix.channels() != 1) return {};
  cv::Mat doubles;
  // The file may hold another numeric type; converting gives the rest of the code one type to work
  // with.
  matrix.convertTo(doubles, CV_64F);
  // checkRange is false as soon as one element is NaN or infinite.
  return cv::checkRange(doubles) ? doubles : cv::Mat();
}

// Fills `read` field by field, so after false it may be half set; pass an object that can be
// thrown away.
bool ReadCalibration(const std::string& path, qmk_canvas_calibration& read) {
  // OpenCV reports malformed content by throwing; the catch turns that into an ordinary false.
  try {
    cv::FileStorage storage(path, cv::FileStorage::READ);
    if (!storage.isOpened()) return false;
    read.H_template2doc = ReadHomography(storage["H_template2doc"]);
    read.H_doc2template = ReadHomography(storage["H_doc2template"]);
    const cv::FileNode factor = storage["cv_factor"];
    if (read.H_template2doc.empty() || read.H_doc2template.empty() || (!factor.isReal() && !factor.isInt()))
      return false;
    read.cv_factor = static_cast<double>(factor);
    // Zero must be refused here because MapPoints divides by this factor.
    if (read.cv_factor == 0 || !IsFinite(read.cv_factor)) return false;
    // A missing, unreadable, zero or infinite resolution factor counts as 1.
    const cv::FileNode resolution = storage["res_factor"];
    read.res_factor = resolution.isReal() || resolution.isInt() ? static_cast<double>(resolution) : 1.0;
    if (read.res_factor == 0 || !IsFinite(read.res_factor)) read.res_factor = 1.0;
    return true;
  } catch (const cv::Exception&) {
    return false;
  }
}

// Two points through a homography, divided by f before and multiplied by f / res after.
bool MapPoints(const cv::Mat& homography, double f, double res_factor, std::vector<cv::Point2f>& points) {
  // Changes the caller's points before the outcome is known: after false they hold the divided
  // values and must not be used.
  for (cv::Point2f& p : points) p = cv::Point2f(static_cast<float>(p.x / f), static_cast<float>(p.y / f));
  std::vector<cv::Point2f> mapped;
  cv::perspectiveTransform(points, mapped, homography);
  const float scale = static_cast<float>(f);
  for (cv::Point2f& p : mapped) {
    // With an identity homography, f = 2 and res_factor = 1, x = 100 becomes 50 and then 100
    // again; with res_factor = 2 it ends at 50.
    p = cv::Point2f(static_cast<float>(p.x * scale / res_factor), static_cast<float>(p.y * scale / res_factor));
    // A point outside int's range cannot be truncated to whole pixels either.
    if (!IsFinite(p.x) || !IsFinite(p.y) || std::abs(p.x) > std::numeric_limits<int>::max() / 2 ||
        std::abs(p.y) > std::numeric_limits<int>::max() / 2)
      return false;
  }
  points = mapped;
  return true;
}

// Both corners of a millimetre rectangle through a homography, back to millimetres.
bool MapRect(const cv::Mat& homography, const qmk_canvas_calibration& calibration, double x_res, double y_res,
             const float in[4], float out[4]) {
  // Checked first, so the results of the conversions below need no test of their own.
  if (x_res == 0 || y_res == 0) return false;
  std::vector<cv::Point2f> points(2);
  for (int corner = 0; corner < 2; ++corner)
    CalibrationMMToPix(in[2 * corner], in[2 * corner + 1], x_res, y_res, points[corner].x, points[corner].y);
  if (!MapPoints(homography, calibration.cv_factor, calibration.res_factor, points)) return false;
  // The cast drops the fraction before the way back: at a resolution of 254, x = 100.7 becomes
  // pixel 100 and then 10 mm.
  for (int corner = 0; corner < 2; ++corner)
    CalibrationPixToMM(static_cast<int>(points[corner].x), static_cast<int>(points[corner].y), x_res, y_res,
                       out[2 * corner], out[2 * corner + 1]);
  return true;
}

}  // namespace

std::string CalibrationPathOf(const std::string& image_path) { return image_path + ".esm.xml"; }

qmk_calibration_status LoadCanvasCalibration(const std::string& path, int width, int height, double x_resolution,
                                             double y_resolution, qmk_canvas_calibration& calibration) {
  // The overloads taking an error code do not throw; a failing existence test gives false and so
  // counts as no file.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return qmk_calibration_status::none;
  if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0 && !error) {
    std::filesystem::remove(path, error);
    return qmk_calibration_status::deleted;
  }
  qmk_canvas_calibration read;
  if (!ReadCalibration(path, read)) return qmk_calibration_status::unusable;
  // The page's centre, taken as document millimetres, must stay within an eighth of the
  // width on both axes.
  const float centre[4] = {0, 0, width / 2.0f, height / 2.0f};
  float mapped[4] = {0, 0, 0, 0};
  // A resolution of 0 also ends here, as MapRect refuses it.
  if (!MapDocumentRectToTemplate(read, x_resolution, y_resolution, centre, mapped))
    return qmk_calibration_status::unusable;
  if (std::abs(mapped[2] - centre[2]) > width / 8.0 || std::abs(mapped[3] - centre[3]) > width / 8.0)
    return qmk_calibration_status::implausible;
  // Copying a cv::Mat shares its reference-counted data, so the matrices outlive `read` without
  // being duplicated.
  calibration = read;
  return qmk_calibration_status::loaded;
}

// Resolutions are pixels per inch: 300 pixels at 300 give 25.4 mm.
bool CalibrationPixToMM(int x_px, int y_px, double x_res, double y_res, float& x_mm, float& y_mm) {
  if (x_res == 0 || y_res == 0) return false;
  x_mm = static_cast<float>(x_px / x_res * kMmPerInch);
  y_mm = static_cast<float>(y_px / y_res * kMmPerInch);
  return true;
}

// Keeps the fraction of a pixel; truncating is left to the caller, which lets MapRect round down
// only after the homography.
bool CalibrationMMToPix(float x_mm, float y_mm, double x_res, double y_res, float& x_px, float& y_px) {
  if (x_res == 0 || y_res == 0) return false;
  x_px = static_cast<float>(x_res * (x_mm / kMmPerInch));
  y_px = static_cast<float>(y_res * (y_mm / kMmPerInch));
  return true;
}

bool MapTemplateRectToDocument(const qmk_canvas_calibration& calibration, double x_res, double y_res, const float in[4],
                               float out[4]) {
  return MapRect(calibration.H_template2doc, calibration, x_res, y_res, in, out);
}

bool MapDocumentRectToTemplate(const qmk_canvas_calibration& calibration, double x_res, double y_res, const float in[4],
                               float out[4]) {
  return MapRect(calibration.H_doc2template, calibration, x_res, y_res, in, out);
}

// Maps just two opposite corners, so under a rotation the result is the rectangle they span, not
// one enclosing the whole zone.
bool MapTemplateZonePixels(const qmk_canvas_calibration& calibration, int left, int top, int right, int bottom, int& x,
                           int& y, int& width, int& height) {
  std::vector<cv::Point2f> points{cv::Point2f(static_cast<float>(left), static_cast<float>(top)),
                                  cv::Point2f(static_cast<float>(right), static_cast<float>(bottom))};
  if (!MapPoints(calibration.H_template2doc, calibration.cv_factor, calibration.res_factor, points)) return false;
  x = static_cast<int>(points[0].x);
  y = static_cast<int>(points[0].y);
  // The size comes from the untruncated corners: 10.6 and 20.4 give x = 10 and width 9, not 10.
  width = static_cast<int>(points[1].x - points[0].x);
  height = static_cast<int>(points[1].y - points[0].y);
  return true;
}
