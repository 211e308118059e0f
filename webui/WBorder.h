#pragma once
// A CSS border, as Wt's WBorder: style, width and colour.

#include "WColor.h"
#include "WLength.h"

#include <string>

namespace webui {

enum class BorderStyle { None, Hidden, Dotted, Dashed, Solid, Double, Groove, Ridge, Inset, Outset };
enum class BorderWidth { Thin, Medium, Thick, Explicit };

class WBorder {
 public:
  explicit WBorder(BorderStyle style = BorderStyle::None, BorderWidth width = BorderWidth::Medium,
                   const WColor& color = WColor())
      : style_(style), width_(width), color_(color) {}
  WBorder(BorderStyle style, const WLength& width, const WColor& color = WColor())
      : style_(style), width_(BorderWidth::Explicit), explicitWidth_(width), color_(color) {}

  BorderStyle style() const { return style_; }
  BorderWidth width() const { return width_; }
  const WColor& color() const { return color_; }
  // The value of a border property: "thin inset #c0c0c0".
  std::string cssText() const;
  bool operator==(const WBorder& other) const { return cssText() == other.cssText(); }

 private:
  BorderStyle style_;
  BorderWidth width_;
  WLength explicitWidth_;
  WColor color_;
};

}  // namespace webui
