/*
 * Keeps a value inside a range and draws it as a percentage, repainting only when the range or the
 * value really changes.
 */
#include "qmk_progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

void qmk_progress_bar::setRange(double minimum, double maximum) {
  if (minimum_ == minimum && maximum_ == maximum) return;
  minimum_ = minimum;
  maximum_ = maximum;
  // The upper bound is raised to the minimum when the range is reversed, because std::clamp is
  // undefined if its low bound exceeds its high one.
  value_ = std::clamp(value_, minimum_, std::max(minimum_, maximum_));
  repaint();
}

void qmk_progress_bar::setValue(double value) {
  value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  if (value_ == value) return;
  value_ = value;
  repaint();
}

double qmk_progress_bar::Percent() const {
  // An empty or reversed range counts as 0 and avoids a division by zero; otherwise 2 in a range
  // of 0 to 8 gives 25.
  if (maximum_ <= minimum_) return 0;
  return (value_ - minimum_) * 100.0 / (maximum_ - minimum_);
}

void qmk_progress_bar::render(std::string& out) const {
  const auto number = [](double v) { return std::to_string(static_cast<long long>(std::lround(v))); };
  openTag(out, "div",
          " role=\"progressbar\" aria-valuemin=\"" + number(minimum_) + "\" aria-valuemax=\"" + number(maximum_) +
              "\" aria-valuenow=\"" + number(value_) + "\"");
  out += "<div class=\"progress\"><div class=\"progress-bar\" style=\"width:" + number(Percent()) + "%\">";
  out += number(Percent()) + " %</div></div></div>";
}
