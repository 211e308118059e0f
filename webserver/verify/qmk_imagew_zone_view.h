#pragma once
// An image shown fitted into the view with rectangles drawn over it, painted in the
// browser: the canvas uses it for images given by path, the zones in page pixels.

#include <webui/WPaintedWidget.h>
#include <webui/WRectF.h>

#include <string>
#include <vector>

class qmk_imagew_zone_view : public webui::WPaintedWidget {
 public:
  // The image by URL with its size in pixels; the zones are cleared.
  void SetImage(const std::string& url, int width, int height);
  void AddZone(const webui::WRectF& page_rect);
  int ZoneCount() const { return static_cast<int>(zones_.size()); }

  // The image fitted into the view, keeping its proportions, from the top left corner.
  static webui::WRectF Fitted(int image_width, int image_height, double view_width, double view_height);
  // A rectangle in image pixels where it lands on the image shown as `shown`.
  static webui::WRectF Shown(const webui::WRectF& page_rect, int image_width, int image_height,
                             const webui::WRectF& shown);

 protected:
  void paintEvent(webui::WPaintDevice* device) override;

 private:
  std::string url_;
  int image_width_ = 0;
  int image_height_ = 0;
  std::vector<webui::WRectF> zones_;
};
