#pragma once
// A server-painted view of one page image: each paint renders the visible part of the page
// at the view's size, encodes it as one JPEG (quality 80) into a memory resource and draws
// that on the browser side. Zoom to the whole page or to the page width; no mouse handling.
// The page file is decoded once per SetImage, off the session thread.

#include <webui/WPaintedWidget.h>

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WMemoryResource;
}

class varn_img_view : public webui::WPaintedWidget {
 public:
  varn_img_view();
  ~varn_img_view() override;

  void SetImage(const std::string& path);
  void ZoomAll();
  void ZoomWidth();

  cv::Mat generatePaintBuffer(webui::WPaintDevice* device);
  void imageToMemoryResource(const cv::Mat& bitmap);
  // 0 when JPEG images can be encoded here, else -1.
  static int GetEncoderClsid();

  // Image pixels per screen pixel that fit the width, or the whole page, into the view.
  static double ZoomForWidth(int image_width, double view_width);
  static double ZoomForAll(int image_width, int image_height, double view_width, double view_height);
  // The view's picture: the light blue background with the image part that the zoom and the
  // offsets (screen pixels) select, scaled into width x height.
  static cv::Mat RenderView(const cv::Mat& image, int width, int height, double zoom, double offset_x, double offset_y);
  static std::vector<unsigned char> EncodeJpeg(const cv::Mat& bitmap, int quality);

  static constexpr int kJpegQuality = 80;

  double zoom = 1.0;
  double view_width = 0;
  double view_height = 0;
  double offset_x = 0;
  double offset_y = 0;
  std::string image_path;
  // The loaded page (BGR); empty when none.
  cv::Mat image;
  std::shared_ptr<webui::WMemoryResource> jpeg_resource;

 protected:
  void paintEvent(webui::WPaintDevice* device) override;

 private:
  enum class PendingZoom { none, width, all };
  void ImageLoaded(int load, cv::Mat loaded);

  // Counts SetImage calls, so that a late decode of an older path is dropped.
  int load_ = 0;
  bool loading_ = false;
  bool updates_on_ = false;
  PendingZoom pending_zoom_ = PendingZoom::none;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
