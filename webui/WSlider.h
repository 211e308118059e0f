#pragma once
// A slider, as Wt's WSlider: an integer between a minimum and a maximum that the user drags
// (a browser range input), with optional tick marks every tick interval. valueChanged() fires
// when the user lets go, sliderMoved() while dragging (each once connected).

#include "Signal.h"
#include "WFormWidget.h"
#include "WGlobal.h"

namespace webui {

enum class TickPosition { NoTicks = 0, TicksAbove = 1, TicksBelow = 2, TicksBothSides = 3 };

class WSlider : public WFormWidget {
 public:
  explicit WSlider(Orientation orientation = Orientation::Horizontal);

  void setMinimum(int minimum);
  int minimum() const { return minimum_; }
  void setMaximum(int maximum);
  int maximum() const { return maximum_; }
  void setRange(int minimum, int maximum);
  // Kept within the range.
  void setValue(int value);
  int value() const { return value_; }
  void setTickPosition(TickPosition position);
  TickPosition tickPosition() const { return tickPosition_; }
  // 0: one tick per step of ten of the range, as Wt draws it.
  void setTickInterval(int interval);
  int tickInterval() const { return tickInterval_; }
  Orientation orientation() const { return orientation_; }

  Signal<int>& valueChanged();
  Signal<int>& sliderMoved();

  std::string valueText() const override { return std::to_string(value_); }
  void setValueText(const std::string& text) override;
  void setFormData(const std::vector<std::string>& values) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "webui-slider"; }
  std::string extraStyle() const override { return "display:inline-block;"; }

 private:
  int Clamped(int value) const;
  void drawTicks(std::string& out) const;

  Orientation orientation_;
  int minimum_ = 0;
  int maximum_ = 99;
  int value_ = 0;
  TickPosition tickPosition_ = TickPosition::NoTicks;
  int tickInterval_ = 0;
  bool watchingChange_ = false;
  bool watchingInput_ = false;
  Signal<int> valueChanged_;
  Signal<int> sliderMoved_;
};

}  // namespace webui
