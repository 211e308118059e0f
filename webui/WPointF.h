#pragma once
// A point with floating-point coordinates, as Wt's WPointF.

namespace webui {

class WPointF {
 public:
  WPointF() = default;
  WPointF(double x, double y) : x_(x), y_(y) {}

  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double x) { x_ = x; }
  void setY(double y) { y_ = y; }
  bool operator==(const WPointF&) const = default;

 private:
  double x_ = 0;
  double y_ = 0;
};

}  // namespace webui
