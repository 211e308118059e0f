// The page's calibration against its template: the mappings at the page's resolution and
// which calibration files are used.

#include "qmk_canvas_calibration.h"

#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>

#include <opencv2/core/persistence.hpp>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

namespace {

// A plain translation as a 3x3 homography, in working pixels.
cv::Mat Shift(double dx, double dy) { return (cv::Mat_<double>(3, 3) << 1, 0, dx, 0, 1, dy, 0, 0, 1); }

// The document-to-template matrix is computed as the inverse of the other one, so the two
// directions agree and a rectangle can be mapped there and back.
qmk_canvas_calibration Calibration(const cv::Mat& template2doc, double cv_factor, double res_factor = 1.0) {
  qmk_canvas_calibration calibration;
  calibration.H_template2doc = template2doc;
  calibration.H_doc2template = template2doc.inv();
  calibration.cv_factor = cv_factor;
  calibration.res_factor = res_factor;
  return calibration;
}

// A calibration file with the keys given (a missing matrix or factor is left out).
std::string WriteCalibration(const TempFolder& folder, const std::string& name, const std::optional<cv::Mat>& t2d,
                             const std::optional<cv::Mat>& d2t, std::optional<double> cv_factor,
                             std::optional<double> res_factor) {
  const std::string path = (folder / name).string();
  cv::FileStorage storage(path, cv::FileStorage::WRITE);
  if (t2d) storage << "H_template2doc" << *t2d;
  if (d2t) storage << "H_doc2template" << *d2t;
  if (cv_factor) storage << "cv_factor" << *cv_factor;
  if (res_factor) storage << "res_factor" << *res_factor;
  // The storage is closed before the path is returned, so the file is complete when the loader
  // opens it.
  storage.release();
  return path;
}

}  // namespace

// Pixels divided by the resolution and multiplied by 25.4 give millimetres, with each axis using
// its own resolution: 200 pixels are 25.4 mm at 200 dpi across but 50.8 mm at 100 dpi down. A zero
// resolution on either axis is refused, and the outputs keep their values.
TEST(qmk_canvas_calibration, MillimetresAndPixelsOnEachAxisAtItsResolution) {
  float x = 0, y = 0;
  ASSERT_TRUE(CalibrationPixToMM(300, 600, 300, 300, x, y));
  EXPECT_NEAR(x, 25.4, 1e-4);
  EXPECT_NEAR(y, 50.8, 1e-4);
  ASSERT_TRUE(CalibrationMMToPix(25.4f, 50.8f, 300, 300, x, y));
  EXPECT_NEAR(x, 300, 1e-3);
  EXPECT_NEAR(y, 600, 1e-3);
  ASSERT_TRUE(CalibrationPixToMM(200, 200, 200, 100, x, y));
  EXPECT_NEAR(x, 25.4, 1e-4);
  EXPECT_NEAR(y, 50.8, 1e-4);
  x = y = -1;
  EXPECT_FALSE(CalibrationPixToMM(10, 10, 0, 300, x, y));
  EXPECT_FALSE(CalibrationMMToPix(10, 10, 300, 0, x, y));
  EXPECT_EQ(x, -1);  // untouched
}

// A corner goes from millimetres to whole pixels, through the matrix with its factors, and back to
// millimetres. With res_factor 2, 25.4 mm is 300 pixels, halved to 150, which is 12.7 mm.
TEST(qmk_canvas_calibration, RectanglesMapThroughTheHomographyTruncatedToWholePixels) {
  struct Case {
    const char* name;
    qmk_canvas_calibration calibration;
    float in[4];
    float out[4];
  } cases[] = {
      // 10 mm at 300 dpi is 118.11 px, truncated to 118: 9.991 mm.
      {"identity", Calibration(cv::Mat::eye(3, 3, CV_64F), 1), {10, 10, 20, 20}, {9.991f, 9.991f, 19.981f, 19.981f}},
      // 100 working pixels right with cv_factor 2: 200 image pixels, 16.933 mm.
      {"shift with cv_factor 2", Calibration(Shift(100, 0), 2), {0, 0, 0, 0}, {16.933f, 0, 16.933f, 0}},
      {"res_factor halves", Calibration(Shift(0, 0), 1, 2), {25.4f, 25.4f, 50.8f, 50.8f}, {12.7f, 12.7f, 25.4f, 25.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float out[4] = {};
    ASSERT_TRUE(MapTemplateRectToDocument(c.calibration, 300, 300, c.in, out));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-3) << i;
  }
  // Back again: document to template undoes the shift.
  const float document[4] = {16.933f, 0, 16.933f, 0};
  float back[4] = {};
  ASSERT_TRUE(MapDocumentRectToTemplate(Calibration(Shift(100, 0), 2), 300, 300, document, back));
  // The tolerance is wide on purpose. 16.933 mm is 199.996 pixels, which truncates to 199, and one
  // lost pixel at 300 dpi is 0.085 mm.
  EXPECT_NEAR(back[0], 0, 0.1);
}

TEST(qmk_canvas_calibration, ZonesMapToFinitePlacesOrNotAtAll) {
  int x = 0, y = 0, w = 0, h = 0;
  // The four inputs are left, top, right and bottom, but the outputs are a corner and a size. The
  // left edge goes 100 / 2 + 100 = 150, times 2 = 300, and the right edge goes 300 / 2 + 100 =
  // 250, times 2 = 500, so the width is 200. The top and bottom become 200 and 300 in the same
  // way, a height of 100.
  ASSERT_TRUE(MapTemplateZonePixels(Calibration(Shift(100, 50), 2), 100, 100, 300, 200, x, y, w, h));
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({300, 200, 200, 100}));
  // A homography that sends the corner beyond any pixel draws nothing mapped.
  cv::Mat overflowing = cv::Mat::eye(3, 3, CV_64F);
  // Multiplying 100 by 1e300 stays finite as a double but fits no int, so the result has to be
  // checked before it is converted. The call fails and x keeps its -1.
  overflowing.at<double>(0, 0) = 1e300;
  x = -1;
  EXPECT_FALSE(MapTemplateZonePixels(Calibration(overflowing, 1), 100, 0, 300, 10, x, y, w, h));
  EXPECT_EQ(x, -1);
}

// The loader is lenient about res_factor, where a missing or zero value becomes 1, and strict
// about the rest: without a positive cv_factor and two finite 3x3 matrices the file is unusable. A
// file that can be read but moves the page's centre too far gets a status of its own, implausible.
TEST(qmk_canvas_calibration, OnlyAReadableFinitePlausibleFileIsUsed) {
  TempFolder folder;
  const cv::Mat identity = cv::Mat::eye(3, 3, CV_64F);
  const cv::Mat far = Shift(5000, 0);  // the centre, taken as millimetres, moves 423 mm
  cv::Mat not_finite = identity.clone();
  not_finite.at<double>(0, 2) = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::string path;
    qmk_calibration_status status;
    double res_factor;
  } cases[] = {
      {"good", WriteCalibration(folder, "a.esm.xml", Shift(5, 5), Shift(-5, -5), 1.0, 1.0),
       qmk_calibration_status::loaded, 1.0},
      {"res_factor 0 counts as 1", WriteCalibration(folder, "b.esm.xml", identity, identity, 1.0, 0.0),
       qmk_calibration_status::loaded, 1.0},
      {"res_factor missing", WriteCalibration(folder, "c.esm.xml", identity, identity, 1.0, std::nullopt),
       qmk_calibration_status::loaded, 1.0},
      {"cv_factor missing", WriteCalibration(folder, "d.esm.xml", identity, identity, std::nullopt, 1.0),
       qmk_calibration_status::unusable, 0},
      {"cv_factor zero", WriteCalibration(folder, "e.esm.xml", identity, identity, 0.0, 1.0),
       qmk_calibration_status::unusable, 0},
      {"matrix not 3x3", WriteCalibration(folder, "f.esm.xml", cv::Mat::eye(2, 3, CV_64F), identity, 1.0, 1.0),
       qmk_calibration_status::unusable, 0},
      {"matrix not finite", WriteCalibration(folder, "g.esm.xml", identity, not_finite, 1.0, 1.0),
       qmk_calibration_status::unusable, 0},
      {"moves the centre too far", WriteCalibration(folder, "h.esm.xml", far.inv(), far, 1.0, 1.0),
       qmk_calibration_status::implausible, 0},
      {"not a calibration", folder.Write("i.esm.xml", "<html>"), qmk_calibration_status::unusable, 0},
      {"no file", (folder / "none.esm.xml").string(), qmk_calibration_status::none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qmk_canvas_calibration calibration;
    // The value -7 is a marker no file here holds. If it is still there after a rejected file, the
    // loader did not hand over a half-read calibration.
    calibration.res_factor = -7;  // set only when used
    // The page is A4 at 300 dpi, the size and resolution against which the shift of the centre is
    // judged.
    EXPECT_EQ(LoadCanvasCalibration(c.path, 2480, 3508, 300, 300, calibration), c.status);
    EXPECT_EQ(calibration.res_factor, c.status == qmk_calibration_status::loaded ? c.res_factor : -7);
  }
  const std::string empty = folder.Write("empty.png.esm.xml", "");
  qmk_canvas_calibration calibration;
  // An empty file is removed from the disk, so the next load of the same path finds no file and
  // answers none.
  EXPECT_EQ(LoadCanvasCalibration(empty, 2480, 3508, 300, 300, calibration), qmk_calibration_status::deleted);
  EXPECT_FALSE(std::filesystem::exists(empty));
  // The suffix is added after the image's full name, extension included, so page.tif and page.png
  // would have separate calibrations.
  EXPECT_EQ(CalibrationPathOf("/b/page.tif"), "/b/page.tif.esm.xml");
}
