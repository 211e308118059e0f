#pragma once
// A paint device that keeps the drawing as a list of commands, replayed on an HTML
// canvas by the browser, as Wt's WCanvasPaintDevice.

#include "WPaintDevice.h"

namespace webui {

class WCanvasPaintDevice : public WPaintDevice {
 public:
  WCanvasPaintDevice(const WLength& width, const WLength& height) : width_(width), height_(height) {}

  WLength width() const override { return width_; }
  WLength height() const override { return height_; }
  void record(nlohmann::json command) override { commands_.push_back(std::move(command)); }
  const nlohmann::json& commands() const { return commands_; }
  nlohmann::json takeCommands() { return std::exchange(commands_, nlohmann::json::array()); }

 private:
  WLength width_;
  WLength height_;
  nlohmann::json commands_ = nlohmann::json::array();
};

}  // namespace webui
