// qmk_usage_stats2: the totals of the chosen activities by time bucket, as a table and a chart.
#include "qmk_stats_chart.h"
#include "qmk_usage_stats2.h"
#include "qmk_usage_stats2_support.h"

#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>
#include <webui/Chart/WCartesianChart.h>
#include <webui/WDate.h>
#include <webui/WDateTime.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WTime.h>

#include <cstdio>

using qmk_report_screen::App;

namespace {

// A bucket's key (its place in time) and its start, from the row's `slot` ("YYYY-MM-DD…")
// and, by the hour, `hour`.
struct Bucket {
  // The parts are zero-padded to a fixed width, so sorting the keys as text also sorts them by
  // time.
  std::string key;
  // Holds a WDateTime for hourly buckets and a WDate for the others.
  std::any start;
};

// Month 3, day 5 at hour 9 gives a key ending in "030509" by the hour, and in "0305" by any longer
// bucket.
Bucket BucketOf(const qmk_recordset& row, qmk_report_granularity granularity) {
  // sscanf leaves unmatched parts alone, so a slot with only a year, or a year and a month, falls
  // on the first day of that period.
  int year = 0, month = 1, day = 1;
  std::sscanf(row.get_val_string("slot").c_str(), "%d-%d-%d", &year, &month, &day);
  const webui::WDate date(year, month, day);
  char key[32];
  if (granularity == qmk_report_granularity::Hour) {
    int hour = 0;
    std::sscanf(row.get_val_string("hour").c_str(), "%d", &hour);
    std::snprintf(key, sizeof key, "%04d%02d%02d%02d", year, month, day, hour);
    return {key, webui::WDateTime(date, webui::WTime(hour, 0, 0))};
  }
  std::snprintf(key, sizeof key, "%04d%02d%02d", year, month, day);
  return {key, date};
}

}  // namespace

// Draws the totals of selected_activities, one column each, for the filter as the panels stand
// now. With none selected it empties the table and the chart without touching the database.
void qmk_usage_stats2::PopulateChart() {
  if (selected_activities.empty()) {
    totals_model->clear();
    qmk_stats_setup_table(*totals_view, totals_model);
    qmk_stats_setup_chart(*chart, totals_model, false);
    return;
  }
  const qmk_report_filter filter = CurrentFilter();
  // The result is stored back, so it is also the starting value for the next run.
  chart_mode = qmk_report_chart_mode(filter.period, chart_mode);
  const qmk_report_granularity granularity = qmk_report_granularity_of(chart_scale, chart_mode);
  // Column 0 is kept for the time bucket, hence the extra one: two activities make three columns
  // and take numbers 1 and 2.
  totals_model = std::make_shared<webui::WStandardItemModel>(0, static_cast<int>(selected_activities.size()) + 1);
  std::map<std::string, int> columns;
  for (const auto& [name, value] : selected_activities) {
    const int column = static_cast<int>(columns.size()) + 1;
    totals_model->setHeaderData(column, webui::Orientation::Horizontal, name);
    columns[name] = column;
  }
  std::map<std::string, int> rows;
  // A failed read is reported, and the chart is still built from whatever rows had arrived.
  try {
    ReadTotals(rows, columns, granularity, filter);
    qmk_stats_fill_zeros(*totals_model);
  } catch (const std::exception& error) {
    App().ReportDbError("qmk_usage_stats2::PopulateChart", "qmv_user_activity_view2", error.what());
  }
  BuildChart(granularity);
}

// Adds one cell per record of the grouped query and throws when the query fails; PopulateChart
// catches that.
void qmk_usage_stats2::ReadTotals(std::map<std::string, int>& rows, const std::map<std::string, int>& columns,
                                  qmk_report_granularity granularity, const qmk_report_filter& filter) {
  DbLease lease = App().client().db();
  // The statement must be composed before the lease is moved into the recordset, because it needs
  // the lease's dialect.
  const qmk_report_statement totals = qmk_report_chart(filter, lease.dialect(), granularity);
  qmk_recordset query(std::move(lease));
  qmk_report_bind(query, totals);
  if (!query.do_select(totals.sql)) throw std::runtime_error(query.last_error());
  for (; !query.is_eof(); query.move_next()) {
    auto found = columns.find(query.get_val_string("Activity"));
    // Activities without a column in this run are skipped.
    if (found == columns.end()) continue;
    Bucket bucket = BucketOf(query, granularity);
    // The same rows map goes into each call, so two activities of one bucket can meet in one row.
    qmk_stats_add_total(*totals_model, rows, bucket.key, bucket.start, found->second,
                        std::stod(query.get_val_string("items")));
  }
}

void qmk_usage_stats2::BuildChart(qmk_report_granularity granularity) {
  // The flag has to agree with BucketOf, which gives starts with a time of day only for hourly
  // buckets.
  qmk_stats_setup_chart(*chart, totals_model, granularity == qmk_report_granularity::Hour);
  qmk_stats_setup_table(*totals_view, totals_model);
}
