#pragma once
// The usage statistics screen ("/reports"), administrators only: counts of the activity
// log's records for chosen kinds of event (an activity with an object type) over a period,
// by hour, day, week (by its Monday), month or year, drawn as a line chart with one line per
// kind and as a table under it. Every handler first checks that the signed-in user is still
// an active administrator.

#include "qmk_stats_period.h"

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace webui {
class WContainerWidget;
class WMenuItem;
class WSplitButton;
class WStandardItemModel;
class WToolBar;
namespace Chart {
class WCartesianChart;
}  // namespace Chart
}  // namespace webui

class qmk_usage_stats : public qmk_screen, public webui::WObject {
 public:
  qmk_usage_stats();
  ~qmk_usage_stats() override;

  // Builds the screen into the dispatcher's layout; 1.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void update_menus();
  void handle_show_events_dlg();
  void handle_do_report();

 private:
  std::unique_ptr<webui::WToolBar> ToolBar();
  webui::WSplitButton* AddMenuButton(webui::WToolBar& bar, const char* name, const char* label,
                                     const std::vector<const char*>& items, const std::vector<int>& values, int& member,
                                     std::vector<webui::WMenuItem*>& menu_items);
  void ReadCounts(std::map<std::string, int>& rows, const qmk_stats_bounds& bounds, bool hourly);
  void BuildChart(bool hourly);
  void BuildTable();

  std::map<std::string, std::string> selected_events;
  int stats_scale = kStatsDay;
  int stats_period = static_cast<int>(qmk_stats_period::All);
  webui::Chart::WCartesianChart* stats_chart = nullptr;
  std::shared_ptr<webui::WStandardItemModel> stats_model;
  webui::WContainerWidget* stats_area = nullptr;
  webui::WSplitButton* scale_button = nullptr;
  std::vector<webui::WMenuItem*> scale_items;
  webui::WSplitButton* period_button = nullptr;
  std::vector<webui::WMenuItem*> period_items;
  std::vector<int> scale_values_;
  std::vector<int> period_values_;
};
