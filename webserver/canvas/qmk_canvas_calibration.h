#pragma once
// A page's calibration against its document type's template: the file "<image>.esm.xml"
// beside the page image (OpenCV FileStorage: "H_template2doc", "H_doc2template" 3x3,
// "cv_factor", "res_factor"), and the mappings of points and rectangles through it at the
// page image's resolution. Image pixels are divided by cv_factor before a homography and
// multiplied by it after; mapped coordinates are divided by res_factor.

#include <opencv2/core.hpp>

#include <string>

struct qmk_canvas_calibration {
  cv::Mat H_template2doc, H_doc2template;  // 3x3, CV_64F
  double cv_factor = 1.0;
  double res_factor = 1.0;
};

// What loading a calibration file found.
enum class qmk_calibration_status {
  none,         // no file
  deleted,      // a zero-length file, removed from disk
  unusable,     // unreadable, matrices not 3x3 and finite, cv_factor missing, zero or not finite
  implausible,  // maps the page's centre too far (more than an eighth of the width on an axis)
  loaded,
};

// The calibration file of an image: its full path followed by ".esm.xml".
std::string CalibrationPathOf(const std::string& image_path);

// Loads and tests the calibration of a page image of `width` x `height` pixels at that
// resolution; `calibration` is set only when the result is `loaded`. Never throws.
qmk_calibration_status LoadCanvasCalibration(const std::string& path, int width, int height, double x_resolution,
                                             double y_resolution, qmk_canvas_calibration& calibration);

// Millimetres and image pixels at a resolution (single precision); false, outputs untouched,
// when a resolution is 0.
bool CalibrationPixToMM(int x_px, int y_px, double x_res, double y_res, float& x_mm, float& y_mm);
bool CalibrationMMToPix(float x_mm, float y_mm, double x_res, double y_res, float& x_px, float& y_px);

// A rectangle {left, top, right, bottom} in template millimetres to document millimetres and
// back, truncated to whole pixels on the way. False, `out` untouched, when the resolution is
// 0 or a mapped corner is not finite.
bool MapTemplateRectToDocument(const qmk_canvas_calibration& calibration, double x_res, double y_res, const float in[4],
                               float out[4]);
bool MapDocumentRectToTemplate(const qmk_canvas_calibration& calibration, double x_res, double y_res, const float in[4],
                               float out[4]);
// A zone's template corners in image pixels to its place on the page: x, y and size in image
// pixels. False when a mapped corner is not finite.
bool MapTemplateZonePixels(const qmk_canvas_calibration& calibration, int left, int top, int right, int bottom, int& x,
                           int& y, int& width, int& height);
