/*
 * Builds the Chart.js configuration of line, bar, curve and point charts from model columns. Each
 * series names the column of its Y values, and the X column gives either category labels or X
 * coordinates, depending on the chart type. The setters only store and ask for a repaint;
 * chartConfiguration later reads the model afresh and assembles datasets, scales and plugins. What
 * Chart.js doesn't get in its own options, such as label formats and date handling, goes into a
 * separate "webui" section.
 */
#include "WCartesianChart.h"

#include "ItemValue.h"
#include "WDate.h"
#include "WDateTime.h"

#include <algorithm>

namespace webui::Chart {
namespace {

constexpr int kDefaultHeight = 400;

// The position in `axes_`: X is 0, Y1 is 1 and Y2 is 2.
int axisIndex(Axis axis) { return axis == Axis::X ? 0 : axis == Axis::Y2 ? 2 : 1; }

// These ids tie the parts together: a dataset's "yAxisID" must equal a key under "scales", and
// label formats are stored under the same names.
const char* scaleId(Axis axis) { return axis == Axis::X ? "x" : axis == Axis::Y2 ? "y2" : "y"; }

}  // namespace

WCartesianChart::WCartesianChart(ChartType type) : type_(type) {
  axes_[0].setScale(type == ChartType::Category ? AxisScale::Discrete : AxisScale::Linear);
}

WCartesianChart::~WCartesianChart() = default;

void WCartesianChart::setType(ChartType type) {
  // Category charts force a discrete X scale. On leaving that type only a discrete scale is
  // replaced, so a date scale set beforehand survives.
  type_ = type;
  if (type == ChartType::Category)
    axes_[0].setScale(AxisScale::Discrete);
  else if (axes_[0].scale() == AxisScale::Discrete)
    axes_[0].setScale(AxisScale::Linear);
  changed();
}

void WCartesianChart::setXSeriesColumn(int modelColumn) {
  xColumn_ = modelColumn;
  changed();
}

void WCartesianChart::addSeries(std::unique_ptr<WDataSeries> series) {
  // A null series is dropped, as the other methods dereference the entries without a test.
  if (!series) return;
  series_.push_back(std::move(series));
  changed();
}

std::unique_ptr<WDataSeries> WCartesianChart::removeSeries(WDataSeries* series) {
  auto it = std::find_if(series_.begin(), series_.end(), [series](const auto& owned) { return owned.get() == series; });
  if (it == series_.end()) return nullptr;
  // Ownership goes back to the caller, so the pointer is moved out before erase would destroy the
  // series. A series that isn't in the chart gives null and no repaint.
  std::unique_ptr<WDataSeries> removed = std::move(*it);
  series_.erase(it);
  changed();
  return removed;
}

void WCartesianChart::setSeries(std::vector<std::unique_ptr<WDataSeries>> series) {
  series_ = std::move(series);
  // Keeps the rule that `series_` holds no null entries.
  std::erase(series_, nullptr);
  changed();
}

// Returns the first series drawn from that column and throws if there is none. The repaint is
// requested beforehand because the chart doesn't notice changes made through the reference; fetch
// it again for later changes instead of keeping it.
WDataSeries& WCartesianChart::series(int modelColumn) {
  for (auto& series : series_)
    if (series->modelColumn() == modelColumn) {
      changed();
      return *series;
    }
  throw std::out_of_range("no series for model column " + std::to_string(modelColumn));
}

WAxis& WCartesianChart::axis(Axis axis) {
  // The caller may change the axis through the reference, so a repaint is requested in advance;
  // the const overload asks for none.
  changed();
  return axes_[axisIndex(axis)];
}

const WAxis& WCartesianChart::axis(Axis axis) const { return axes_[axisIndex(axis)]; }

void WCartesianChart::setLegendEnabled(bool enabled) {
  legend_ = enabled;
  changed();
}

void WCartesianChart::setTitle(const std::string& title) {
  title_ = title;
  changed();
}

void WCartesianChart::setBackground(const WBrush& background) {
  background_ = background;
  changed();
}

nlohmann::json WCartesianChart::labels() const {
  nlohmann::json labels = nlohmann::json::array();
  // Without a model the result is an empty array. A negative X column stands for the row number,
  // counted from 0.
  const int rows = model_ ? model_->rowCount() : 0;
  for (int r = 0; r < rows; ++r)
    labels.push_back(xColumn_ < 0 ? std::to_string(r) : asString(model_->index(r, xColumn_).data()));
  return labels;
}

// Scatter X: a number, or the value's text (dates, which the browser converts).
nlohmann::json WCartesianChart::xValue(int row) const {
  if (xColumn_ < 0) return row;
  std::any value = model_->index(row, xColumn_).data();
  // Numbers are tried first, then the two date types, and whatever is left is sent as text.
  if (auto number = asNumber(value)) return *number;
  // Dates as the browser's part reads them, whatever the session's language.
  if (const WDate* date = std::any_cast<WDate>(&value)) return date->toString("yyyy-MM-dd");
  if (const WDateTime* moment = std::any_cast<WDateTime>(&value)) return moment->toString("yyyy-MM-dd HH:mm:ss");
  return asString(value);
}

// Needs a model and a valid column; chartConfiguration checks both before calling.
nlohmann::json WCartesianChart::dataset(const WDataSeries& series, std::size_t index) const {
  const int column = series.modelColumn();
  const int rows = model_->rowCount();
  nlohmann::json data = nlohmann::json::array();
  for (int r = 0; r < rows; ++r) {
    // A cell that is no number becomes null but keeps its place, so in a category chart the values
    // stay in step with the labels.
    nlohmann::json y = numberOrNull(model_->index(r, column).data());
    if (type_ == ChartType::Category)
      data.push_back(std::move(y));
    else
      data.push_back({{"x", xValue(r)}, {"y", std::move(y)}});
  }
  // `index` is the place in `series_`, so a series left out of the drawing doesn't shift the
  // colours of those after it.
  const std::string palette = paletteColor(index);
  // The palette stands in twice: here when no pen is set, and below when the pen's colour gives an
  // empty text. The fill follows the same rule with the brush.
  const std::string line = series.pen() ? series.pen()->color().cssText() : palette;
  const std::string fill = series.brush() ? series.brush()->color().cssText() : palette;
  const SeriesType kind = series.type();
  nlohmann::json set = {
      {"label", asString(model_->headerData(column))},
      {"data", std::move(data)},
      {"borderColor", line.empty() ? palette : line},
      {"backgroundColor", fill.empty() ? palette : fill},
      {"yAxisID", scaleId(series.axis())},
  };
  if (kind == SeriesType::Bar) {
    set["type"] = "bar";
  } else {
    // Points are a "scatter" dataset in a scatter chart; in a category chart they are a "line"
    // dataset whose line is hidden by "showLine".
    set["type"] = kind == SeriesType::Point && type_ == ChartType::Scatter ? "scatter" : "line";
    set["showLine"] = kind != SeriesType::Point;
    set["tension"] = kind == SeriesType::Curve ? 0.4 : 0;
    // Lets Chart.js draw the line across null values instead of breaking it there.
    set["spanGaps"] = true;
  }
  return set;
}

// The X type follows the chart type alone. A date scale still gives "linear" here, and
// chartConfiguration reports it separately in the "webui" section.
nlohmann::json WCartesianChart::axisOptions(Axis which) const {
  const WAxis& a = axis(which);
  nlohmann::json options = nlohmann::json::object();
  if (which == Axis::X)
    options["type"] = type_ == ChartType::Category ? "category" : "linear";
  else if (a.scale() == AxisScale::Log)
    options["type"] = "logarithmic";
  if (which == Axis::Y2) options["position"] = "right";
  if (!a.title().empty()) options["title"] = {{"display", true}, {"text", a.title()}};
  return options;
}

nlohmann::json WCartesianChart::chartConfiguration() const {
  // Series whose column lies outside the model are skipped, and without a model the chart is drawn
  // with empty datasets.
  nlohmann::json datasets = nlohmann::json::array();
  if (model_)
    for (std::size_t i = 0; i < series_.size(); ++i)
      if (series_[i]->modelColumn() >= 0 && series_[i]->modelColumn() < model_->columnCount())
        datasets.push_back(dataset(*series_[i], i));
  nlohmann::json data = {{"datasets", std::move(datasets)}};
  if (type_ == ChartType::Category) data["labels"] = labels();
  nlohmann::json scales = {{"x", axisOptions(Axis::X)}, {"y", axisOptions(Axis::Y1)}};
  // The second Y axis appears only when a series is assigned to it; otherwise an empty scale would
  // stand at the right edge.
  const bool usesY2 = std::any_of(series_.begin(), series_.end(), [](const auto& s) { return s->axis() == Axis::Y2; });
  if (usesY2) scales["y2"] = axisOptions(Axis::Y2);
  // Holds entries only for axes with a format, so "%.1f" on Y1 alone gives {"y": "%.1f"}.
  nlohmann::json formats = nlohmann::json::object();
  for (Axis which : {Axis::X, Axis::Y1, Axis::Y2})
    if (!axis(which).labelFormat().empty()) formats[scaleId(which)] = axis(which).labelFormat();
  // The date scales count only in scatter charts; in a category chart the X values are labels.
  const AxisScale xScale = axis(Axis::X).scale();
  const char* dates = type_ == ChartType::Scatter && xScale == AxisScale::Date       ? "date"
                      : type_ == ChartType::Scatter && xScale == AxisScale::DateTime ? "datetime"
                                                                                     : nullptr;
  nlohmann::json plugins = {{"legend", {{"display", legend_}}}};
  if (!title_.empty()) plugins["title"] = {{"display", true}, {"text", title_}};
  // "line" is just the base type, as each dataset carries its own. With "maintainAspectRatio" off
  // the canvas fills the height that extraStyle gives the surrounding element.
  return {
      {"type", "line"},
      {"data", std::move(data)},
      {"options",
       {{"animation", false},
        {"responsive", true},
        {"maintainAspectRatio", false},
        {"layout", {{"padding", paddingOptions()}}},
        {"plugins", std::move(plugins)},
        {"scales", std::move(scales)}}},
      {"webui", webuiOptions(dates, std::move(formats))},
  };
}

// The browser's part of the configuration; "plotArea" once a padding is set, so that the
// plot keeps that distance from the edges as in Wt (the axes' labels and the legend inside it).
nlohmann::json WCartesianChart::webuiOptions(const char* dates, nlohmann::json formats) const {
  nlohmann::json options = {{"dates", dates ? nlohmann::json(dates) : nlohmann::json(nullptr)},
                            {"formats", std::move(formats)}};
  // One side with a positive padding is enough; with none the key is absent, not false.
  for (Side side : {Side::Top, Side::Bottom, Side::Left, Side::Right})
    if (plotAreaPadding(side) > 0) options["plotArea"] = true;
  return options;
}

std::string WCartesianChart::extraStyle() const {
  // Chart.js measures the canvas's parent to size a responsive chart and needs it to be relatively
  // positioned.
  std::string style = "position:relative;";
  // Without a set height the parent would have none of its own for the canvas to fill, hence the
  // default of 400 pixels.
  if (height().isAuto()) style += "height:" + std::to_string(kDefaultHeight) + "px;";
  if (background_.style() == BrushStyle::Solid && !background_.color().isDefault())
    style += "background-color:" + background_.color().cssText() + ";";
  return style;
}

}  // namespace webui::Chart
