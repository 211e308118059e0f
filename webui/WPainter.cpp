/*
 * Translates drawing calls into JSON commands and hands each to the active device at once. Pen,
 * brush and font are also mirrored in state_, so the getters can answer without the browser, and
 * save() and restore() move both sides together. Drawing belongs between begin() and end();
 * outside them commands are dropped, though the setters still change state_.
 */
#include "WPainter.h"

#include <cmath>
#include <numbers>

namespace webui {
namespace {

// A pen without a style sends a null colour. Otherwise a default colour becomes black and the
// width is raised to at least 1, so 0 or 0.5 pixels both give 1. A dash or dot style adds a fourth
// element; other styles leave it out.
nlohmann::json penCommand(const WPen& pen) {
  if (pen.style() == PenStyle::None) return {"pen", nullptr, 0};
  const std::string color = pen.color().isDefault() ? WColor(StandardColor::Black).cssText() : pen.color().cssText();
  nlohmann::json command = {"pen", color, std::max(1.0, pen.width().toPixels())};
  if (pen.style() == PenStyle::DashLine) command.push_back("dash");
  if (pen.style() == PenStyle::DotLine) command.push_back("dot");
  return command;
}

// A brush with the default colour counts as no fill, unlike a pen, which falls back to black.
nlohmann::json brushCommand(const WBrush& brush) {
  if (brush.style() == BrushStyle::None || brush.color().isDefault()) return {"brush", nullptr};
  return {"brush", brush.color().cssText()};
}

// Center is tested before Right, so it wins when both are set; with neither, the text goes left.
const char* horizontal(WFlags<AlignmentFlag> flags) {
  if (flags.test(AlignmentFlag::Center)) return "center";
  if (flags.test(AlignmentFlag::Right)) return "right";
  return "left";
}

const char* vertical(WFlags<AlignmentFlag> flags) {
  if (flags.test(AlignmentFlag::Middle)) return "middle";
  if (flags.test(AlignmentFlag::Bottom)) return "bottom";
  return "top";
}

}  // namespace

// Refuses a null device, and a second one while a device is active. The fresh state is sent in
// full, so that the browser starts with the same pen, brush and font as state_.
bool WPainter::begin(WPaintDevice* device) {
  if (device_ || !device) return false;
  device_ = device;
  state_ = State();
  saved_.clear();
  record({"reset"});
  record(penCommand(state_.pen));
  record(brushCommand(state_.brush));
  record({"font", state_.font.cssText()});
  return true;
}

bool WPainter::end() {
  if (!device_) return false;
  device_ = nullptr;
  return true;
}

void WPainter::record(nlohmann::json command) {
  if (device_) device_->record(std::move(command));
}

void WPainter::setPen(const WPen& pen) {
  state_.pen = pen;
  record(penCommand(pen));
}

void WPainter::setBrush(const WBrush& brush) {
  state_.brush = brush;
  record(brushCommand(brush));
}

void WPainter::setFont(const WFont& font) {
  state_.font = font;
  record({"font", font.cssText()});
}

void WPainter::save() {
  saved_.push_back(state_);
  record({"save"});
}

void WPainter::restore() {
  // A restore without a matching save is ignored on both sides, so no unpaired command reaches the
  // browser.
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  record({"restore"});
}

void WPainter::translate(double dx, double dy) { record({"transform", 1, 0, 0, 1, dx, dy}); }

void WPainter::scale(double sx, double sy) { record({"transform", sx, 0, 0, sy, 0, 0}); }

// The command takes the matrix as m11, m12, m21, m22. For 90 degrees c is about 0 and s is 1,
// which moves the point (1, 0) to (0, 1): clockwise on a canvas, where y grows downwards.
void WPainter::rotate(double degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  const double c = std::cos(radians), s = std::sin(radians);
  record({"transform", c, s, -s, c, 0, 0});
}

void WPainter::resetTransform() { record({"reset"}); }

void WPainter::drawLine(double x1, double y1, double x2, double y2) { record({"line", x1, y1, x2, y2}); }

// Flattens the points into one list: (1, 2) and (3, 4) become [1, 2, 3, 4].
void WPainter::drawPolyline(const std::vector<WPointF>& points) {
  nlohmann::json coordinates = nlohmann::json::array();
  for (const WPointF& point : points) {
    coordinates.push_back(point.x());
    coordinates.push_back(point.y());
  }
  record({"polyline", std::move(coordinates)});
}

void WPainter::drawRect(double x, double y, double width, double height) { record({"rect", x, y, width, height}); }

// The save and restore pair keeps the caller's pen and brush. The pen is switched off so that the
// rectangle gets no outline.
void WPainter::fillRect(const WRectF& rect, const WBrush& brush) {
  save();
  setPen(WPen(PenStyle::None));
  setBrush(brush);
  drawRect(rect);
  restore();
}

void WPainter::drawEllipse(double x, double y, double width, double height) {
  record({"ellipse", x, y, width, height});
}

void WPainter::drawText(const WRectF& rect, WFlags<AlignmentFlag> flags, const std::string& text) {
  record({"text", rect.x(), rect.y(), rect.width(), rect.height(), horizontal(flags), vertical(flags), text});
}

void WPainter::drawImage(const WPointF& point, const Image& image) {
  drawImage(WRectF(point.x(), point.y(), image.width(), image.height()), image);
}

void WPainter::drawImage(const WRectF& rect, const Image& image, const WRectF& sourceRect) {
  // A null source rectangle means the whole image, which the command marks with a source size of
  // -1.
  if (sourceRect.isNull()) {
    record({"image", image.uri(), rect.x(), rect.y(), rect.width(), rect.height(), 0, 0, -1, -1});
    return;
  }
  record({"image", image.uri(), rect.x(), rect.y(), rect.width(), rect.height(), sourceRect.x(), sourceRect.y(),
          sourceRect.width(), sourceRect.height()});
}

}  // namespace webui
