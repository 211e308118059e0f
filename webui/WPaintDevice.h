#pragma once
// What a painter draws on, as Wt's WPaintDevice: a size and a sink of drawing commands.
// Commands are small JSON arrays that the browser replays (see WPainter for the set).

#include "WLength.h"

#include <nlohmann/json.hpp>

namespace webui {

class WPaintDevice {
 public:
  virtual ~WPaintDevice() = default;
  virtual WLength width() const = 0;
  virtual WLength height() const = 0;
  // Takes one drawing command of the painter.
  virtual void record(nlohmann::json command) = 0;
};

}  // namespace webui
