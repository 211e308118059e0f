#pragma once
// A point in pixels, as Wt's WPoint; page coordinates where a popup opens.

namespace webui {

class WPoint {
 public:
  WPoint() = default;
  WPoint(int x, int y) : x_(x), y_(y) {}
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  int x_ = 0;
  int y_ = 0;
};

}  // namespace webui
