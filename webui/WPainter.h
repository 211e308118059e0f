#pragma once
// Draws on a paint device, as Wt's WPainter: lines, rectangles, ellipses, text and
// images with the current pen, brush and font, under a transform kept by save/restore.
// Each call becomes one command for the browser:
//   ["pen", css|null, width]  ["brush", css|null]  ["font", css]  ["save"]  ["restore"]
//   ["transform", m11, m12, m21, m22, dx, dy]  ["reset"]
//   ["line", x1, y1, x2, y2]  ["rect", x, y, w, h]  ["ellipse", x, y, w, h]
//   ["polyline", [x, y, ...]]  ["text", x, y, w, h, "left|center|right", "top|middle|bottom", text]
//   ["image", url, x, y, w, h, sx, sy, sw, sh]   (sw < 0: the whole image)

#include "WBrush.h"
#include "WFlags.h"
#include "WFont.h"
#include "WPaintDevice.h"
#include "WPen.h"
#include "WPointF.h"
#include "WRectF.h"

#include <string>
#include <vector>

namespace webui {

class WPainter {
 public:
  // An image by URL with its size in pixels, as Wt's WPainter::Image.
  class Image {
   public:
    Image(const std::string& url, int width, int height) : url_(url), width_(width), height_(height) {}
    const std::string& uri() const { return url_; }
    int width() const { return width_; }
    int height() const { return height_; }

   private:
    std::string url_;
    int width_;
    int height_;
  };

  WPainter() = default;
  explicit WPainter(WPaintDevice* device) { begin(device); }
  ~WPainter() { end(); }
  WPainter(const WPainter&) = delete;
  WPainter& operator=(const WPainter&) = delete;

  bool begin(WPaintDevice* device);
  bool end();
  bool isActive() const { return device_ != nullptr; }
  WPaintDevice* device() const { return device_; }

  void setPen(const WPen& pen);
  const WPen& pen() const { return state_.pen; }
  void setBrush(const WBrush& brush);
  const WBrush& brush() const { return state_.brush; }
  void setFont(const WFont& font);
  const WFont& font() const { return state_.font; }

  void save();
  void restore();
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double degrees);
  void resetTransform();

  void drawLine(double x1, double y1, double x2, double y2);
  void drawLine(const WPointF& p1, const WPointF& p2) { drawLine(p1.x(), p1.y(), p2.x(), p2.y()); }
  void drawPolyline(const std::vector<WPointF>& points);
  void drawRect(double x, double y, double width, double height);
  void drawRect(const WRectF& rect) { drawRect(rect.x(), rect.y(), rect.width(), rect.height()); }
  void fillRect(const WRectF& rect, const WBrush& brush);
  void drawEllipse(double x, double y, double width, double height);
  void drawEllipse(const WRectF& rect) { drawEllipse(rect.x(), rect.y(), rect.width(), rect.height()); }
  void drawText(const WRectF& rect, WFlags<AlignmentFlag> flags, const std::string& text);
  void drawText(double x, double y, double width, double height, WFlags<AlignmentFlag> flags, const std::string& text) {
    drawText(WRectF(x, y, width, height), flags, text);
  }
  void drawImage(const WPointF& point, const Image& image);
  void drawImage(const WRectF& rect, const Image& image, const WRectF& sourceRect = WRectF());

 private:
  struct State {
    WPen pen;
    WBrush brush;
    WFont font;
  };
  void record(nlohmann::json command);

  WPaintDevice* device_ = nullptr;
  State state_;
  std::vector<State> saved_;
};

}  // namespace webui
