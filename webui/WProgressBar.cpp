/*
 * The bar's width and its text both come from percentage(), which places the clamped value within
 * the range. Setters store, repaint and then signal, so a handler reads the new state.
 */
#include "WProgressBar.h"

#include "HtmlEscape.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace webui {
namespace {

// Only one conversion is honoured, and only a floating-point one, so a format from the
// application can never read arguments that are not there.
std::string formatPercentage(const std::string& format, double percentage) {
  // Copies plain text and replaces the first usable conversion: "%.0f %%" with 42.4 gives "42 %".
  std::string out;
  bool converted = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::size_t end = format.find_first_not_of("0123456789.-+ #", i + 1);
    // An unfinished conversion at the end, such as a lone "%", ends the text there.
    if (end == std::string::npos) break;
    std::string spec = format.substr(i, end - i);
    char kind = format[end];
    i = end;
    if (kind == '%') {
      out += '%';
      continue;
    }
    // A second number or an unsupported letter such as "s" is dropped from the output.
    if (converted || std::string_view("fFeEgGdi").find(kind) == std::string_view::npos) continue;
    if (kind == 'd' || kind == 'i') {
      // The argument is a double, so an integer conversion must become a floating-point one: "%d"
      // turns into "%.0f".
      spec += ".0";
      kind = 'f';
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, (spec + kind).c_str(), percentage);
    out += buffer;
    converted = true;
  }
  return out;
}

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

void WProgressBar::setRange(double minimum, double maximum) {
  minimum_ = minimum;
  // A maximum below the minimum collapses the range: setRange(10, 5) gives 10 to 10, a value of 10
  // and a percentage of 0.
  maximum_ = std::max(minimum, maximum);
  value_ = std::clamp(value_, minimum_, maximum_);
  repaint();
}

void WProgressBar::setValue(double value) {
  double clamped = std::clamp(value, minimum_, maximum_);
  // Compares after clamping, so at 100 of 100 a setValue(150) changes nothing and
  // progressCompleted is not emitted again.
  if (clamped == value_) return;
  value_ = clamped;
  repaint();
  valueChanged_.emit(value_);
  if (value_ >= maximum_) progressCompleted_.emit();
}

double WProgressBar::percentage() const {
  // Keeps an empty range from dividing by zero.
  if (maximum_ <= minimum_) return 0;
  return (value_ - minimum_) * 100.0 / (maximum_ - minimum_);
}

void WProgressBar::setFormat(const std::string& format) {
  format_ = format;
  repaint();
}

std::string WProgressBar::text() const { return formatPercentage(format_, percentage()); }

void WProgressBar::render(std::string& out) const {
  openTag(out, "div");
  char width[32];
  std::snprintf(width, sizeof width, "%.2f", percentage());
  out += "<div class=\"progress-bar\" role=\"progressbar\" style=\"width:" + std::string(width) + "%\"";
  out += " aria-valuemin=\"" + number(minimum_) + "\" aria-valuemax=\"" + number(maximum_) + "\"";
  out += " aria-valuenow=\"" + number(value_) + "\">";
  appendEscaped(out, text());
  out += "</div></div>";
}

}  // namespace webui
