#include "WPaintedWidget.h"

#include "HtmlEscape.h"
#include "WCanvasPaintDevice.h"

namespace webui {

WPaintedWidget::WPaintedWidget() : resized_(this, "paintSize") {
  resized_.connect([this](int width, int height) { browserResized(width, height); });
  askPrepare();
}

WPaintedWidget::~WPaintedWidget() = default;

void WPaintedWidget::update() {
  needsPaint_ = true;
  askPrepare();
  repaint();
}

void WPaintedWidget::resize(const WLength& width, const WLength& height) {
  WInteractWidget::resize(width, height);
  askPrepare();
}

int WPaintedWidget::deviceWidth() const {
  return width().unit() == WLength::Unit::Percentage || width().isAuto() ? browserWidth_
                                                                         : static_cast<int>(width().toPixels());
}

int WPaintedWidget::deviceHeight() const {
  return height().unit() == WLength::Unit::Percentage || height().isAuto() ? browserHeight_
                                                                           : static_cast<int>(height().toPixels());
}

bool WPaintedWidget::sizeKnown() const { return deviceWidth() > 0 && deviceHeight() > 0; }

void WPaintedWidget::browserResized(int width, int height) {
  if (width == browserWidth_ && height == browserHeight_) return;
  browserWidth_ = std::max(0, width);
  browserHeight_ = std::max(0, height);
  update();
}

// Drawing is lazy, as Wt's: paintEvent runs while the reply is drawn, once per reply.
void WPaintedWidget::paintIfNeeded() {
  const int w = deviceWidth(), h = deviceHeight();
  if (!sizeKnown()) return;
  if (!needsPaint_ && w == paintedWidth_ && h == paintedHeight_) return;
  // Marked first: a paintEvent that throws is not run again by the drawing.
  needsPaint_ = false;
  paintedWidth_ = w;
  paintedHeight_ = h;
  WCanvasPaintDevice device{WLength(w), WLength(h)};
  paintEvent(&device);
  commands_ = device.takeCommands();
}

std::string WPaintedWidget::extraStyle() const { return "position:relative;overflow:hidden;"; }

void WPaintedWidget::render(std::string& out) const {
  // Normally prepareRender() painted already; a widget outside a session is painted here.
  const_cast<WPaintedWidget*>(this)->paintIfNeeded();
  const bool measured = width().isAuto() || height().isAuto() || width().unit() == WLength::Unit::Percentage ||
                        height().unit() == WLength::Unit::Percentage;
  openTag(out, "div", measured ? " data-paint-measure=\"1\"" : "");
  // The size goes in data attributes that the glue applies: htmx "settles" width and
  // height attributes after a swap, which would clear the drawing.
  out += "<canvas id=\"c" + escapeHtml(id()) + "\" data-width=\"" + std::to_string(deviceWidth()) +
         "\" data-height=\"" + std::to_string(deviceHeight()) + "\" style=\"" +
         (measured ? "position:absolute;left:0;top:0" : "display:block") + "\" data-paint=\"";
  appendEscaped(out, commands_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  out += "\"></canvas></div>";
}

}  // namespace webui
