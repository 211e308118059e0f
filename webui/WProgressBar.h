#pragma once
// A progress bar, as Wt's WProgressBar: a value within a range, drawn as a Bootstrap bar
// with its text made from a printf-style format of the percentage ("%.0f %%").

#include "Signal.h"
#include "WInteractWidget.h"

namespace webui {

class WProgressBar : public WInteractWidget {
 public:
  WProgressBar() = default;

  void setRange(double minimum, double maximum);
  void setMinimum(double minimum) { setRange(minimum, maximum_); }
  void setMaximum(double maximum) { setRange(minimum_, maximum); }
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  // Clamped to the range; emits valueChanged, and progressCompleted on reaching the maximum.
  void setValue(double value);
  double value() const { return value_; }
  // The value's place in the range, 0 to 100 (0 for an empty range).
  double percentage() const;
  // A printf format with one floating-point conversion for the percentage; "%%" is a percent sign.
  void setFormat(const std::string& format);
  const std::string& format() const { return format_; }
  std::string text() const;

  Signal<double>& valueChanged() { return valueChanged_; }
  Signal<>& progressCompleted() { return progressCompleted_; }

  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "progress webui-progress"; }

 private:
  double minimum_ = 0;
  double maximum_ = 100;
  double value_ = 0;
  std::string format_ = "%.0f %%";
  Signal<double> valueChanged_;
  Signal<> progressCompleted_;
};

}  // namespace webui
