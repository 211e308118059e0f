/*
 * Draws a browser range input and holds its integer value. Changes to the range or the value go
 * through Clamped(). A value from the browser is stored by setFormData() first, and the slots
 * linked by valueChanged() and sliderMoved() then pass it on.
 */
#include "WSlider.h"

#include <algorithm>
#include <cstdlib>

namespace webui {

WSlider::WSlider(Orientation orientation) : orientation_(orientation) { setInline(true); }

int WSlider::Clamped(int value) const { return std::clamp(value, minimum_, std::max(minimum_, maximum_)); }

// Moves the other end along when needed: on 0 to 99, a minimum of 120 gives 120 to 120, and the
// value becomes 120.
void WSlider::setMinimum(int minimum) { setRange(minimum, std::max(minimum, maximum_)); }

void WSlider::setMaximum(int maximum) { setRange(std::min(minimum_, maximum), maximum); }

void WSlider::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  value_ = Clamped(value_);
  repaint();
}

void WSlider::setValue(int value) {
  value = Clamped(value);
  if (value == value_) return;
  value_ = value;
  repaint();
}

void WSlider::setTickPosition(TickPosition position) {
  tickPosition_ = position;
  repaint();
}

void WSlider::setTickInterval(int interval) {
  tickInterval_ = std::max(0, interval);
  repaint();
}

// The value arrived with the event, before these slots run.
Signal<int>& WSlider::valueChanged() {
  // Connects to the browser event once, on first use, so repeated calls don't make one change fire
  // twice.
  if (!watchingChange_) {
    watchingChange_ = true;
    changed().connect([this] { valueChanged_.emit(value_); });
  }
  return valueChanged_;
}

Signal<int>& WSlider::sliderMoved() {
  if (!watchingInput_) {
    watchingInput_ = true;
    textInput().connect([this] { sliderMoved_.emit(value_); });
  }
  return sliderMoved_;
}

void WSlider::setValueText(const std::string& text) { setValue(std::atoi(text.c_str())); }

// Text without a leading number leaves the value alone. Clamping happens in long, before the cast
// to int: on 0 to 99, 250 gives 99.
void WSlider::setFormData(const std::vector<std::string>& values) {
  if (values.empty()) return;
  char* end = nullptr;
  const long read = std::strtol(values.front().c_str(), &end, 10);
  if (end == values.front().c_str()) return;
  value_ = Clamped(static_cast<int>(std::clamp<long>(read, minimum_, maximum_)));
}

void WSlider::drawTicks(std::string& out) const {
  // Without an interval the step is a tenth of the range: 99 / 10 = 9 puts ticks at 0, 9 and so on
  // up to 99. A range under 10 would give 0 and an endless loop, hence the minimum of 1.
  const int step = tickInterval_ > 0 ? tickInterval_ : std::max(1, (maximum_ - minimum_) / 10);
  out += "<datalist id=\"" + id() + "t\">";
  for (int tick = minimum_; tick <= maximum_; tick += step) out += "<option value=\"" + std::to_string(tick) + "\">";
  out += "</datalist>";
}

void WSlider::render(std::string& out) const {
  const bool ticks = tickPosition_ != TickPosition::NoTicks;
  openTag(out, "span");
  out += "<input type=\"range\" class=\"form-range\" style=\"width:100%\" min=\"" + std::to_string(minimum_) +
         "\" max=\"" + std::to_string(maximum_) + "\" step=\"1\" value=\"" + std::to_string(value_) + "\"";
  if (orientation_ == Orientation::Vertical) out += " data-vertical=\"1\"";
  if (ticks) out += " list=\"" + id() + "t\" data-ticks=\"" + std::to_string(static_cast<int>(tickPosition_)) + "\"";
  addControlAttributes(out, false);
  out += ">";
  if (ticks) drawTicks(out);
  out += "</span>";
}

}  // namespace webui
