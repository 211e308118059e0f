#pragma once
// One axis of a cartesian chart, as Wt's Chart::WAxis: a title, a scale (linear, or
// dates and date-times on the X axis of a scatter chart) and a label format ("%.1f").

#include <string>

namespace webui::Chart {

enum class AxisScale { Discrete, Linear, Log, Date, DateTime };

class WAxis {
 public:
  void setTitle(const std::string& title) { title_ = title; }
  const std::string& title() const { return title_; }
  void setScale(AxisScale scale) { scale_ = scale; }
  AxisScale scale() const { return scale_; }
  // printf-style number format of the labels, e.g. "%.1f"; empty: automatic.
  void setLabelFormat(const std::string& format) { labelFormat_ = format; }
  const std::string& labelFormat() const { return labelFormat_; }

 private:
  std::string title_;
  AxisScale scale_ = AxisScale::Linear;
  std::string labelFormat_;
};

}  // namespace webui::Chart
