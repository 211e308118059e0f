#pragma once
// The totals of the statistics screens: a model with the start of each time bucket in
// column 0 and one count column per kind, drawn as a line chart and as a small table.

#include <any>
#include <map>
#include <memory>
#include <string>

namespace webui {
class WStandardItemModel;
class WTableView;
namespace Chart {
class WCartesianChart;
}
}  // namespace webui

// Adds `count` to the cell of the bucket `key` (a row added, in the order of first
// occurrence, with `start` in column 0) and `column`.
void qmk_stats_add_total(webui::WStandardItemModel& model, std::map<std::string, int>& rows, const std::string& key,
                         const std::any& start, int column, double count);
// Writes 0 into every empty count cell.
void qmk_stats_fill_zeros(webui::WStandardItemModel& model);
// Grey background, dates (with the hour when `hourly`) along X, legend, "%.1f" on Y, padding
// 80 px but 220 px on the right for the legend, one line per count column (in place of the
// chart's earlier lines).
void qmk_stats_setup_chart(webui::Chart::WCartesianChart& chart,
                           const std::shared_ptr<webui::WStandardItemModel>& model, bool hourly);
// Unsorted, resizable, striped, rows and header 28 px, the centred date column 80 px and the
// count columns 170 px; the width of all the columns.
int qmk_stats_setup_table(webui::WTableView& table, const std::shared_ptr<webui::WStandardItemModel>& model);
