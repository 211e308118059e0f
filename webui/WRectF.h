#pragma once
// A rectangle with floating-point position and size, as Wt's WRectF. A null rectangle
// (the default) stands for "the whole" where a source area is asked for.

#include "WPointF.h"

namespace webui {

class WRectF {
 public:
  WRectF() = default;
  WRectF(double x, double y, double width, double height)
      : x_(x), y_(y), width_(width), height_(height), null_(false) {}
  WRectF(const WPointF& topLeft, const WPointF& bottomRight)
      : WRectF(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()) {}

  bool isNull() const { return null_; }
  double x() const { return x_; }
  double y() const { return y_; }
  double width() const { return width_; }
  double height() const { return height_; }
  double left() const { return x_; }
  double top() const { return y_; }
  double right() const { return x_ + width_; }
  double bottom() const { return y_ + height_; }
  WPointF center() const { return {x_ + width_ / 2, y_ + height_ / 2}; }
  bool contains(double x, double y) const { return x >= x_ && x <= right() && y >= y_ && y <= bottom(); }
  bool operator==(const WRectF&) const = default;

 private:
  double x_ = 0;
  double y_ = 0;
  double width_ = 0;
  double height_ = 0;
  bool null_ = true;
};

}  // namespace webui
