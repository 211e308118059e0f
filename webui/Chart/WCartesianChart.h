#pragma once
// A chart of an item model's columns against its X column, as Wt's
// Chart::WCartesianChart: a category chart (X values as labels) or a scatter chart
// (numeric or date X values), with point, line and bar series, axis titles, label
// formats, a legend and colours. Drawn in the browser by Chart.js from the model's data
// (static/webui-chart.js); any change of the model redraws it with the next reply. A plot-area
// padding works as Wt's: the plot keeps that distance from the chart's edges, the axes' labels
// drawn in it, and an enabled legend stands in the right padding (a list that scrolls when the
// series are many), so that no number of series takes room from the plot.

#include "../WBrush.h"
#include "WAbstractChart.h"
#include "WAxis.h"
#include "WDataSeries.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace webui::Chart {

enum class ChartType { Category, Scatter };

class WCartesianChart : public WAbstractChart {
 public:
  explicit WCartesianChart(ChartType type = ChartType::Category);
  ~WCartesianChart() override;

  void setType(ChartType type);
  ChartType type() const { return type_; }
  // The model column of the X values (category labels or scatter X); -1: the row numbers.
  void setXSeriesColumn(int modelColumn);
  int XSeriesColumn() const { return xColumn_; }

  void addSeries(std::unique_ptr<WDataSeries> series);
  std::unique_ptr<WDataSeries> removeSeries(WDataSeries* series);
  void setSeries(std::vector<std::unique_ptr<WDataSeries>> series);
  const std::vector<std::unique_ptr<WDataSeries>>& series() const { return series_; }
  WDataSeries& series(int modelColumn);

  // Axis::X, Axis::Y (Y1) or Axis::Y2; changes are drawn with the next reply.
  WAxis& axis(Axis axis);
  const WAxis& axis(Axis axis) const;
  WAxis& xAxis() { return axis(Axis::X); }
  WAxis& yAxis(int i = 0) { return axis(i == 0 ? Axis::Y1 : Axis::Y2); }

  void setLegendEnabled(bool enabled);
  bool isLegendEnabled() const { return legend_; }
  void setTitle(const std::string& title);
  const std::string& title() const { return title_; }
  void setBackground(const WBrush& background);
  const WBrush& background() const { return background_; }

  nlohmann::json chartConfiguration() const override;

 protected:
  std::string extraStyle() const override;

 private:
  nlohmann::json labels() const;
  nlohmann::json dataset(const WDataSeries& series, std::size_t index) const;
  nlohmann::json xValue(int row) const;
  nlohmann::json axisOptions(Axis axis) const;
  nlohmann::json webuiOptions(const char* dates, nlohmann::json formats) const;

  ChartType type_;
  int xColumn_ = -1;
  std::vector<std::unique_ptr<WDataSeries>> series_;
  WAxis axes_[3];
  bool legend_ = false;
  std::string title_;
  WBrush background_;
};

}  // namespace webui::Chart
