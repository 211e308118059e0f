/*
 * Turns a model's label and value columns into a Chart.js pie configuration. The setters store
 * their value and call changed(); chartConfiguration() then reads the model afresh and combines
 * dataset() and labelOptions(). Labels, tool tips, values and colours are parallel arrays indexed
 * by model row, so each row must add one entry to each of them.
 */
#include "WPieChart.h"

#include "ItemValue.h"

namespace webui::Chart {
namespace {

constexpr int kDefaultHeight = 300;

}  // namespace

WPieChart::WPieChart() = default;

WPieChart::~WPieChart() = default;

void WPieChart::setLabelsColumn(int modelColumn) {
  labelsColumn_ = modelColumn;
  changed();
}

void WPieChart::setDataColumn(int modelColumn) {
  dataColumn_ = modelColumn;
  changed();
}

void WPieChart::setBrush(int modelRow, const WBrush& brush) {
  brushes_[modelRow] = brush;
  changed();
}

WBrush WPieChart::brush(int modelRow) const {
  auto found = brushes_.find(modelRow);
  // A row without its own brush gets the palette colour of its row number, so row 2 shows
  // paletteColor(2).
  return found == brushes_.end() ? WBrush(WColor(paletteColor(static_cast<std::size_t>(modelRow)))) : found->second;
}

void WPieChart::setDisplayLabels(WFlags<LabelOption> options) {
  labels_ = options;
  changed();
}

// Rows without a number count as 0; a slice's colour is its brush's, else the palette's.
nlohmann::json WPieChart::dataset() const {
  // The caller has to check dataColumn_ first, as only the model pointer is tested here.
  nlohmann::json data = nlohmann::json::array(), colours = nlohmann::json::array();
  const int rows = model_ ? model_->rowCount() : 0;
  for (int r = 0; r < rows; ++r) {
    nlohmann::json value = numberOrNull(model_->index(r, dataColumn_).data());
    // A 0 instead of a skipped row keeps later slices aligned with their labels: "a", 5 gives [0,
    // 5].
    data.push_back(value.is_null() ? nlohmann::json(0) : value);
    auto found = brushes_.find(r);
    // A brush of a style other than Solid has no effect on the slice, which keeps its palette
    // colour.
    const bool own = found != brushes_.end() && found->second.style() == BrushStyle::Solid;
    colours.push_back(own ? found->second.color().cssText() : paletteColor(static_cast<std::size_t>(r)));
  }
  return {{"data", std::move(data)}, {"backgroundColor", std::move(colours)}, {"borderColor", "#ffffff"}};
}

nlohmann::json WPieChart::labelOptions() const {
  const bool text = labels_.test(LabelOption::TextLabel), percentage = labels_.test(LabelOption::TextPercentage);
  // A position alone shows nothing: Outside without a text flag gives null.
  if (!text && !percentage) return nullptr;
  // Inside is not tested, so Outside wins when both are set.
  return {{"position", labels_.test(LabelOption::Outside) ? "outside" : "inside"},
          {"text", text},
          {"percentage", percentage}};
}

nlohmann::json WPieChart::chartConfiguration() const {
  // The model test comes first because the column test dereferences it. Column 3 of a three-column
  // model fails, leaving all arrays empty.
  const bool hasData = model_ && dataColumn_ >= 0 && dataColumn_ < model_->columnCount();
  const int rows = hasData ? model_->rowCount() : 0;
  nlohmann::json labels = nlohmann::json::array(), tips = nlohmann::json::array();
  for (int r = 0; r < rows; ++r) {
    const bool named = labelsColumn_ >= 0 && labelsColumn_ < model_->columnCount();
    labels.push_back(named ? asString(model_->index(r, labelsColumn_).data()) : std::string());
    tips.push_back(asString(model_->index(r, dataColumn_).data(ItemDataRole::ToolTip)));
  }
  nlohmann::json datasets = nlohmann::json::array();
  if (hasData) datasets.push_back(dataset());
  return {
      {"type", "pie"},
      {"data", {{"labels", std::move(labels)}, {"datasets", std::move(datasets)}}},
      {"options",
       {{"animation", false},
        {"responsive", true},
        {"maintainAspectRatio", false},
        {"layout", {{"padding", paddingOptions()}}},
        {"plugins", {{"legend", {{"display", false}}}}}}},
      {"webui", {{"pieLabels", labelOptions()}, {"tooltips", std::move(tips)}}},
  };
}

std::string WPieChart::extraStyle() const {
  // With maintainAspectRatio off, Chart.js takes its height from the container, so an auto height
  // needs a fixed one here.
  return height().isAuto() ? "position:relative;height:" + std::to_string(kDefaultHeight) + "px;"
                           : std::string("position:relative;");
}

}  // namespace webui::Chart
