/*
 * Collects counts into a table model and sets up the two widgets that show it. The caller's map
 * links each bucket key to its model row, so the map and the model must start empty together and
 * be used as a pair. Filling comes first, then the zeros, then the chart and table, whose setup
 * loops over the count columns present at that moment.
 */
#include "qmk_stats_chart.h"

#include <webui/Chart/WCartesianChart.h>
#include <webui/Chart/WDataSeries.h>
#include <webui/ItemValue.h>
#include <webui/WBrush.h>
#include <webui/WColor.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

namespace {

constexpr int kTableRowHeight = 28;
constexpr int kDateColumnWidth = 80;
constexpr int kCountColumnWidth = 170;

}  // namespace

void qmk_stats_add_total(webui::WStandardItemModel& model, std::map<std::string, int>& rows, const std::string& key,
                         const std::any& start, int column, double count) {
  // The current row count is the index the new row is about to get. For a known key emplace
  // changes nothing and returns the row stored earlier, so rows must not be removed or reordered
  // while the map is in use.
  auto [at, added] = rows.emplace(key, model.rowCount());
  if (added) {
    model.insertRows(model.rowCount(), 1);
    model.setData(model.index(at->second, 0), start);
    // The date column keeps its 80 pixels: a date longer than that elides, whole in the tool tip.
    model.setData(model.index(at->second, 0), webui::asString(start), webui::ItemDataRole::ToolTip);
  }
  const webui::WModelIndex cell = model.index(at->second, column);
  // An empty cell counts as 0, so adding 3 and then 4 to a new cell leaves 7.
  model.setData(cell, webui::asNumber(cell.data()).value_or(0) + count);
}

// Column 0 is skipped because it holds the dates, and cells with a value keep it. Run this after
// the last total.
void qmk_stats_fill_zeros(webui::WStandardItemModel& model) {
  for (int r = 0; r < model.rowCount(); ++r)
    for (int c = 1; c < model.columnCount(); ++c)
      if (!model.index(r, c).data().has_value()) model.setData(model.index(r, c), 0);
}

void qmk_stats_setup_chart(webui::Chart::WCartesianChart& chart,
                           const std::shared_ptr<webui::WStandardItemModel>& model, bool hourly) {
  namespace Chart = webui::Chart;
  chart.setBackground(webui::WBrush(webui::WColor(220, 220, 220)));
  chart.setModel(model);
  chart.setXSeriesColumn(0);
  chart.setLegendEnabled(true);
  // The scale has to suit the values in column 0: date-times for hours, plain dates otherwise.
  chart.xAxis().setScale(hourly ? Chart::AxisScale::DateTime : Chart::AxisScale::Date);
  chart.yAxis().setLabelFormat("%.1f");
  chart.setPlotAreaPadding(80, webui::Side::Top | webui::Side::Bottom | webui::Side::Left);
  chart.setPlotAreaPadding(220, webui::Side::Right);
  std::vector<std::unique_ptr<Chart::WDataSeries>> lines;
  for (int c = 1; c < model->columnCount(); ++c)
    lines.push_back(std::make_unique<Chart::WDataSeries>(c, Chart::SeriesType::Line, Chart::Axis::Y1));
  chart.setSeries(std::move(lines));
}

int qmk_stats_setup_table(webui::WTableView& table, const std::shared_ptr<webui::WStandardItemModel>& model) {
  table.setModel(model);
  table.setSortingEnabled(false);
  table.setColumnResizeEnabled(true);
  table.setAlternatingRowColors(true);
  table.setColumnAlignment(0, webui::AlignmentFlag::Center);
  table.setHeaderAlignment(0, webui::AlignmentFlag::Center);
  table.setRowHeight(kTableRowHeight);
  table.setHeaderHeight(kTableRowHeight);
  table.setColumnWidth(0, webui::WLength(kDateColumnWidth));
  // Sums the widths as they are set, so two count columns give 80 + 2 * 170 = 420.
  int width = kDateColumnWidth;
  for (int c = 1; c < model->columnCount(); ++c) {
    table.setColumnWidth(c, webui::WLength(kCountColumnWidth));
    width += kCountColumnWidth;
  }
  return width;
}
