/*
 * SetImage starts a decode on the image worker; ImageLoaded takes the result over on the session's
 * strand, applies a zoom asked for meanwhile and requests a repaint. paintEvent records the view
 * size, renders the visible part, encodes it and draws it by the resource's URL. Zoom is image
 * pixels per screen pixel, so a larger value shows more of the page. The load number and the alive
 * token keep late results from reaching a newer page or a destroyed widget.
 */
#include "varn_img_view.h"

#include "varn_image_worker.h"

#include <common/FileUtils.h>
#include <core/image/PageImage.h>
#include <core/log/CNFLogAv.h>
#include <webui/WApplication.h>
#include <webui/WMemoryResource.h>
#include <webui/WPaintDevice.h>
#include <webui/WPainter.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
const cv::Scalar kBackground(252, 234, 220);  // BGR of (220, 234, 252)

}  // namespace

varn_img_view::varn_img_view() { CNFLogAv log(kModule, "varn_img_view::varn_img_view"); }

varn_img_view::~varn_img_view() {
  CNFLogAv log(kModule, "varn_img_view::~varn_img_view");
  webui::WApplication* app = webui::WApplication::instance();
  // updates_on_ is set where SetImage turned updates on, so this undoes that call and leaves the
  // application alone for a view that did not need push.
  if (updates_on_ && app) app->enableUpdates(false);
}

void varn_img_view::SetImage(const std::string& path) {
  CNFLogAv log(kModule, "varn_img_view::SetImage");
  jpeg_resource.reset();
  image.release();
  image_path = path;
  // Outdates a decode that is still running, so its result is dropped even when the new path is
  // empty or missing.
  ++load_;
  loading_ = false;
  pending_zoom_ = PendingZoom::none;
  if (path.empty() || !FileExists(path)) {
    update();
    return;
  }
  webui::WApplication* app = webui::WApplication::instance();
  // Without a session there is no strand to post to, so the page is decoded at once on the calling
  // thread.
  if (!app || !app->session()) {
    ImageLoaded(load_, LoadFromStream(path));
    return;
  }
  loading_ = true;
  if (!updates_on_) app->enableUpdates(true);  // the decoded page reaches the page by push
  updates_on_ = true;
  auto loaded = std::make_shared<cv::Mat>();
  // The completion holds a bare this, so it first asks the token, which dies with the widget. The
  // decode itself writes to the shared matrix and touches no member.
  std::weak_ptr<int> alive = alive_;
  int load = load_;
  varn_image_worker::Instance().Run(
      app->sessionId(), [path, loaded] { *loaded = LoadFromStream(path); },
      [this, alive, load, loaded] {
        if (!alive.expired()) ImageLoaded(load, std::move(*loaded));
      });
}

void varn_img_view::ImageLoaded(int load, cv::Mat loaded) {
  if (load != load_) return;
  // Must be cleared before the zoom calls below, or they would merely store the request again.
  loading_ = false;
  image = std::move(loaded);
  PendingZoom pending = pending_zoom_;
  pending_zoom_ = PendingZoom::none;
  if (pending == PendingZoom::width) ZoomWidth();
  if (pending == PendingZoom::all) ZoomAll();
  update();
}

double varn_img_view::ZoomForWidth(int image_width, double width) { return image_width / width; }

// The tighter side decides. A 1000 x 2000 page in a 500 x 500 view has aspect 0.5 against 1.0, so
// the height gives 2000 / 500 = 4 and the page is drawn 250 pixels wide.
double varn_img_view::ZoomForAll(int image_width, int image_height, double width, double height) {
  double view_aspect = width != 0 ? width / height : 1.0;
  double image_aspect = static_cast<double>(image_width) / image_height;
  if (view_aspect <= image_aspect) return ZoomForWidth(image_width, width);
  return image_height / height;
}

void varn_img_view::ZoomWidth() {
  CNFLogAv log(kModule, "varn_img_view::ZoomWidth");
  if (loading_) {
    pending_zoom_ = PendingZoom::width;
    return;
  }
  if (image.empty() || view_width == 0) return;
  zoom = ZoomForWidth(image.cols, view_width);
  offset_x = offset_y = 0;
  update();
}

void varn_img_view::ZoomAll() {
  CNFLogAv log(kModule, "varn_img_view::ZoomAll");
  if (loading_) {
    pending_zoom_ = PendingZoom::all;
    return;
  }
  if (image.empty() || view_height == 0) return;
  zoom = ZoomForAll(image.cols, image.rows, view_width, view_height);
  offset_x = offset_y = 0;
  update();
}

void varn_img_view::paintEvent(webui::WPaintDevice* device) {
  CNFLogAv log(kModule, "varn_img_view::paintEvent");
  webui::WPainter painter(device);
  double w = device->width().toPixels(16);
  double h = device->height().toPixels(16);
  // The view size is first known in a paint, and ZoomWidth does nothing while view_width is 0, so
  // the size is stored before the call.
  if (view_width == 0 && !image.empty()) {
    view_width = w;
    view_height = h;
    ZoomWidth();
  }
  view_width = w;
  view_height = h;
  cv::Mat bitmap = generatePaintBuffer(device);
  if (bitmap.empty()) return;
  imageToMemoryResource(bitmap);
  if (!jpeg_resource) return;
  painter.drawImage(webui::WRectF(0, 0, static_cast<int>(w), static_cast<int>(h)),
                    webui::WPainter::Image(jpeg_resource->url(), static_cast<int>(w), static_cast<int>(h)));
}

cv::Mat varn_img_view::generatePaintBuffer(webui::WPaintDevice* device) {
  CNFLogAv log(kModule, "varn_img_view::generatePaintBuffer");
  int w = static_cast<int>(device->width().toPixels(16));
  int h = static_cast<int>(device->height().toPixels(16));
  if (w <= 0 || h <= 0) return {};
  return RenderView(image, w, h, zoom, offset_x, offset_y);
}

cv::Mat varn_img_view::RenderView(const cv::Mat& page, int width, int height, double zoom_factor, double offset_x_px,
                                  double offset_y_px) {
  cv::Mat bitmap(height, width, CV_8UC3, kBackground);
  if (page.empty() || zoom_factor <= 0) return bitmap;
  // The source rectangle in image pixels, as whole numbers.
  int sx = static_cast<int>(offset_x_px * zoom_factor);
  int sy = static_cast<int>(offset_y_px * zoom_factor);
  int sw = static_cast<int>(width * zoom_factor);
  int sh = static_cast<int>(height * zoom_factor);
  // A tiny zoom can truncate the source size to 0, which the scales below would divide by.
  if (sw <= 0 || sh <= 0) return bitmap;
  cv::Rect inside = cv::Rect(sx, sy, sw, sh) & cv::Rect(0, 0, page.cols, page.rows);
  if (inside.empty()) return bitmap;
  // Where that part lands in the view; past the image the background stays.
  double scale_x = static_cast<double>(width) / sw;
  double scale_y = static_cast<double>(height) / sh;
  int dx0 = static_cast<int>((inside.x - sx) * scale_x);
  int dy0 = static_cast<int>((inside.y - sy) * scale_y);
  // With a view 500 wide, zoom 2, offset 0 and a page 800 wide, sw is 1000 and scale_x 0.5, so dx1
  // is 400 and the last 100 pixels stay background.
  int dx1 = std::min(width, static_cast<int>((inside.br().x - sx) * scale_x + 0.5));
  int dy1 = std::min(height, static_cast<int>((inside.br().y - sy) * scale_y + 0.5));
  if (dx1 <= dx0 || dy1 <= dy0) return bitmap;
  cv::Mat part = page(inside);
  // The part needs the bitmap's three channels: resize writes through target into bitmap while
  // size and type match, and would otherwise allocate a matrix of its own. The conversion
  // allocates too, so the loaded page is not changed.
  if (part.channels() == 1) cv::cvtColor(part, part, cv::COLOR_GRAY2BGR);
  if (part.channels() == 4) cv::cvtColor(part, part, cv::COLOR_BGRA2BGR);
  cv::Mat target = bitmap(cv::Rect(dx0, dy0, dx1 - dx0, dy1 - dy0));
  cv::resize(part, target, target.size(), 0, 0, zoom_factor > 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  return bitmap;
}

std::vector<unsigned char> varn_img_view::EncodeJpeg(const cv::Mat& bitmap, int quality) {
  std::vector<unsigned char> bytes;
  if (bitmap.empty() || !cv::imencode(".jpg", bitmap, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) bytes.clear();
  return bytes;
}

int varn_img_view::GetEncoderClsid() { return cv::haveImageWriter(".jpg") ? 0 : -1; }

void varn_img_view::imageToMemoryResource(const cv::Mat& bitmap) {
  CNFLogAv log(kModule, "varn_img_view::imageToMemoryResource");
  if (GetEncoderClsid() < 0) return;
  std::vector<unsigned char> bytes = EncodeJpeg(bitmap, kJpegQuality);
  if (bytes.empty()) return;
  // Kept from paint to paint with new data; SetImage drops it, so the next page gets a new
  // resource.
  if (!jpeg_resource) jpeg_resource = std::make_shared<webui::WMemoryResource>("image/jpeg");
  jpeg_resource->setData(bytes);
  std::printf("------------>Writting image buffer (%.04f kb)\n", static_cast<double>(bytes.size() / 1024));
}
