#pragma once
// A progress bar with the interface of Wt's WProgressBar (range, value), drawn as a
// Bootstrap progress element. Stands in until the widget kit offers its own.

#include <webui/WWidget.h>

class qmk_progress_bar : public webui::WWidget {
 public:
  qmk_progress_bar() = default;

  void setRange(double minimum, double maximum);
  void setMinimum(double minimum) { setRange(minimum, maximum_); }
  void setMaximum(double maximum) { setRange(minimum_, maximum); }
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  // Clamped to the range.
  void setValue(double value);
  double value() const { return value_; }

  void render(std::string& out) const override;

 private:
  double Percent() const;

  double minimum_ = 0;
  double maximum_ = 100;
  double value_ = 0;
};
