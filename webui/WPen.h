#pragma once
// How a painter strokes lines and outlines, as Wt's WPen: a colour and a width, or no
// pen at all. The default pen is black and one pixel wide.

#include "WColor.h"
#include "WLength.h"

namespace webui {

enum class PenStyle { None, SolidLine, DashLine, DotLine };

class WPen {
 public:
  WPen() : color_(StandardColor::Black) {}
  WPen(PenStyle style) : style_(style), color_(StandardColor::Black) {}  // NOLINT: as Wt
  WPen(const WColor& color) : color_(color) {}                           // NOLINT: as Wt

  PenStyle style() const { return style_; }
  void setStyle(PenStyle style) { style_ = style; }
  const WColor& color() const { return color_; }
  void setColor(const WColor& color) { color_ = color; }
  WLength width() const { return width_; }
  void setWidth(const WLength& width) { width_ = width; }

 private:
  PenStyle style_ = PenStyle::SolidLine;
  WColor color_;
  WLength width_ = WLength(1);
};

}  // namespace webui
