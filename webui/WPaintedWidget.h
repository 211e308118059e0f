#pragma once
// A widget drawn by its paintEvent, as Wt's WPaintedWidget. The drawing is kept as a
// list of commands and replayed by static/webui-paint.js on a <canvas id="c" + id()>
// inside the widget's element. paintEvent runs before the widget is first drawn, after
// update() and after a size change, once per reply and before the reply is drawn; the
// canvas has the widget's size in pixels, or, when that is not given, the size the
// browser reports for the element.

#include "JSignal.h"
#include "WInteractWidget.h"

#include <nlohmann/json.hpp>

namespace webui {

class WPaintDevice;

class WPaintedWidget : public WInteractWidget {
 public:
  WPaintedWidget();
  ~WPaintedWidget() override;

  // Asks for a new paintEvent before the next reply.
  void update();

  void resize(const WLength& width, const WLength& height) override;
  void render(std::string& out) const override;

 protected:
  virtual void paintEvent(WPaintDevice* paintDevice) = 0;
  std::string extraStyle() const override;
  void prepareRender() override { paintIfNeeded(); }

 private:
  // The size the canvas is drawn at: the widget's in pixels, else the browser's.
  int deviceWidth() const;
  int deviceHeight() const;
  bool sizeKnown() const;
  void paintIfNeeded();
  void browserResized(int width, int height);

  JSignal<int, int> resized_;
  nlohmann::json commands_ = nlohmann::json::array();
  bool needsPaint_ = true;
  int paintedWidth_ = -1;
  int paintedHeight_ = -1;
  int browserWidth_ = 0;
  int browserHeight_ = 0;
};

}  // namespace webui
