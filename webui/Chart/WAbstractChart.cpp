/*
 * Holds what the charts have in common and writes them into the page. Setters and model changes
 * end in a repaint, and render then asks the derived class for its configuration and puts it as
 * JSON into an attribute of the canvas.
 */
#include "WAbstractChart.h"

#include "HtmlEscape.h"
#include "ItemValue.h"

#include <cstdlib>
#include <iterator>

namespace webui::Chart {
namespace {

const char* const kPalette[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};
// A side's position here is its index in `padding_`; paddingOptions relies on the same order.
const Side kSides[] = {Side::Top, Side::Bottom, Side::Left, Side::Right};

}  // namespace

WAbstractChart::WAbstractChart() { addStyleClass("webui-chart"); }

WAbstractChart::~WAbstractChart() = default;

void WAbstractChart::setModel(std::shared_ptr<WAbstractItemModel> model) {
  model_ = std::move(model);
  watch_.watch(model_.get(), [this] { changed(); });
  changed();
}

void WAbstractChart::setPlotAreaPadding(int padding, WFlags<Side> sides) {
  for (int i = 0; i < 4; ++i)
    if (sides.test(kSides[i])) padding_[i] = padding;
  changed();
}

int WAbstractChart::plotAreaPadding(Side side) const {
  for (int i = 0; i < 4; ++i)
    if (kSides[i] == side) return padding_[i];
  return 0;
}

nlohmann::json WAbstractChart::paddingOptions() const {
  return {{"top", padding_[0]}, {"bottom", padding_[1]}, {"left", padding_[2]}, {"right", padding_[3]}};
}

// The modulo starts the ten colours over: index 12 gives entry 2, "#e15759".
std::string WAbstractChart::paletteColor(std::size_t index) { return kPalette[index % std::size(kPalette)]; }

nlohmann::json WAbstractChart::numberOrNull(const std::any& value) {
  if (auto number = asNumber(value)) return *number;
  std::string text = asString(value);
  char* end = nullptr;
  double parsed = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "12.5" gives 12.5, while "12 kg" and an empty text give null.
  if (!text.empty() && end && *end == '\0') return parsed;
  return nullptr;
}

void WAbstractChart::render(std::string& out) const {
  openTag(out, "div");
  out += "<canvas data-chart=\"";
  // Invalid UTF-8 in cell texts is replaced instead of making dump throw. The escaping is needed
  // because JSON is full of double quotes, which would end the attribute.
  appendEscaped(out, chartConfiguration().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  out += "\"></canvas></div>";
}

}  // namespace webui::Chart
