#pragma once
// How a painter fills shapes, as Wt's WBrush: a solid colour, or no fill (the default).

#include "WColor.h"

namespace webui {

enum class BrushStyle { None, Solid };

class WBrush {
 public:
  WBrush() = default;
  WBrush(BrushStyle style) : style_(style), color_(StandardColor::Black) {}  // NOLINT: as Wt
  WBrush(const WColor& color) : style_(BrushStyle::Solid), color_(color) {}  // NOLINT: as Wt

  BrushStyle style() const { return style_; }
  void setStyle(BrushStyle style) { style_ = style; }
  const WColor& color() const { return color_; }
  void setColor(const WColor& color) { color_ = color; }

 private:
  BrushStyle style_ = BrushStyle::None;
  WColor color_;
};

}  // namespace webui
