#pragma once
// One series of a cartesian chart, as Wt's Chart::WDataSeries: the model column of its
// values, drawn as points, a line or bars against an axis, with optional colours.

#include "../WBrush.h"
#include "../WPen.h"

#include <optional>

namespace webui::Chart {

enum class SeriesType { Point, Line, Curve, Bar };
enum class Axis { X, Y, Y1 = Y, Y2 };

class WDataSeries {
 public:
  explicit WDataSeries(int modelColumn, SeriesType type = SeriesType::Point, Axis axis = Axis::Y1)
      : modelColumn_(modelColumn), type_(type), axis_(axis) {}

  int modelColumn() const { return modelColumn_; }
  void setModelColumn(int column) { modelColumn_ = column; }
  SeriesType type() const { return type_; }
  void setType(SeriesType type) { type_ = type; }
  Axis axis() const { return axis_; }
  void bindToAxis(Axis axis) { axis_ = axis; }
  // Colours; the chart's palette gives the ones not set.
  void setPen(const WPen& pen) { pen_ = pen; }
  const std::optional<WPen>& pen() const { return pen_; }
  void setBrush(const WBrush& brush) { brush_ = brush; }
  const std::optional<WBrush>& brush() const { return brush_; }

 private:
  int modelColumn_;
  SeriesType type_;
  Axis axis_;
  std::optional<WPen> pen_;
  std::optional<WBrush> brush_;
};

}  // namespace webui::Chart
