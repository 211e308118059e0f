/*
 * Paints an image scaled into the widget with translucent red rectangles over it. SetImage and
 * AddZone store their data and ask for a repaint; paintEvent then works out the placement from the
 * current device size. Zones stay stored in image pixels, so they need no change when the view's
 * size does.
 */
#include "qmk_imagew_zone_view.h"

#include <webui/WBrush.h>
#include <webui/WColor.h>
#include <webui/WPaintDevice.h>
#include <webui/WPainter.h>
#include <webui/WPen.h>

#include <algorithm>

void qmk_imagew_zone_view::SetImage(const std::string& url, int width, int height) {
  url_ = url;
  image_width_ = width;
  image_height_ = height;
  zones_.clear();
  update();
}

void qmk_imagew_zone_view::AddZone(const webui::WRectF& page_rect) {
  zones_.push_back(page_rect);
  update();
}

// The smaller ratio wins so that both sides fit: 1000 x 2000 in a 500 x 500 view scales by 0.25 to
// 250 x 500. A size of zero or less gives an empty rectangle, which paintEvent takes as nothing to
// draw.
webui::WRectF qmk_imagew_zone_view::Fitted(int image_width, int image_height, double view_width, double view_height) {
  if (image_width <= 0 || image_height <= 0 || view_width <= 0 || view_height <= 0) return {};
  const double scale = std::min(view_width / image_width, view_height / image_height);
  return webui::WRectF(0, 0, image_width * scale, image_height * scale);
}

// With that 1000 x 2000 image shown at 250 x 500, a zone at (100, 200) lands at (25, 50).
webui::WRectF qmk_imagew_zone_view::Shown(const webui::WRectF& page_rect, int image_width, int image_height,
                                          const webui::WRectF& shown) {
  if (image_width <= 0 || image_height <= 0) return {};
  const double sx = shown.width() / image_width;
  const double sy = shown.height() / image_height;
  return webui::WRectF(shown.x() + page_rect.x() * sx, shown.y() + page_rect.y() * sy, page_rect.width() * sx,
                       page_rect.height() * sy);
}

void qmk_imagew_zone_view::paintEvent(webui::WPaintDevice* device) {
  if (url_.empty()) return;
  const webui::WRectF shown = Fitted(image_width_, image_height_, device->width().value(), device->height().value());
  if (shown.width() <= 0) return;
  webui::WPainter painter(device);
  // The image goes first because later drawing covers it; the low alpha of the brush keeps the
  // page readable under the zones.
  painter.drawImage(shown, webui::WPainter::Image(url_, image_width_, image_height_));
  webui::WPen pen(webui::WColor(255, 0, 0));
  pen.setWidth(webui::WLength(2));
  painter.setPen(pen);
  painter.setBrush(webui::WBrush(webui::WColor(255, 0, 0, 48)));
  for (const webui::WRectF& zone : zones_) painter.drawRect(Shown(zone, image_width_, image_height_, shown));
}
