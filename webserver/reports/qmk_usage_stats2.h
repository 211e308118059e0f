#pragma once
// The report builder ("/reports2"), administrators only: five filter panels kept per user
// (period, jobs, object types, users, activities) narrow the activity log; the matching
// records show in a table read page by page as it scrolls (each page one bounded query,
// nothing kept open between requests), with a summary line under it, and their totals over
// time in a small table beside a line chart. The panels' state can be kept as the user's named
// views; administrators download the records and the totals as CSV files. Every handler (and
// every download) first checks that the signed-in user is still an active administrator. The
// filter is composed by qmk_report_filter.

#include "qmk_report_filter.h"
#include "qmk_report_view_doc.h"

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace webui {
namespace Http {
class Response;
}
class WButtonGroup;
class WCheckBox;
class WContainerWidget;
class WDateEdit;
class WLength;
class WMouseEvent;
class WPanel;
class WPopupMenu;
class WMenuItem;
class WPushButton;
class WRadioButton;
class WResource;
class WScrollEvent;
class WSplitButton;
class WStandardItemModel;
class WTable;
class WTableView;
class WText;
class WToolBar;
namespace Chart {
class WCartesianChart;
}
}  // namespace webui

class qmv_user;
class qmk_report_views;

class qmk_usage_stats2 : public qmk_screen, public webui::WObject {
 public:
  qmk_usage_stats2();
  // Stores the collapse state of the five panels when the screen was built.
  ~qmk_usage_stats2() override;

  // Builds the screen into the dispatcher's layout and runs the first report; 1.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  // The table's columns, widths and order anew, then the report.
  int PopulateActivity();
  // Runs the report: the count, the summary line and the first page; 1.
  int PopulateDatabaseActivity();
  // Appends the next page; true while more rows follow.
  bool AddOnePage();
  // The totals table and the chart for the current filter.
  void PopulateChart();

  void Handle_PeriodClicked();
  void Handle_DateFromChanged();
  void Handle_DateToChanged();
  void Handle_JobsClicked();
  void Handle_ObjTypesClicked();
  void Handle_UsersClicked();
  void Handle_ActivityClicked();
  void Handle_ColumnResized(int column, const webui::WLength& width);
  void Handle_ColumnHeaderClicked(int column, const webui::WMouseEvent& mouse);
  void Handle_Refresh();
  void table_scrolled(const webui::WScrollEvent& event);

  // The filter as the panels show it, dated now.
  qmk_report_filter CurrentFilter() const;

  // Saved views: the menu's entries of the user's views, making one current (empty: none)
  // and running the report, and storing, overwriting or deleting one.
  void PopulateViews();
  int select_view(const std::string& id);
  int save_view_as();
  int update_view();
  int delete_current_view();
  // 1 when there is nothing to load or the view was written onto the panels.
  int load_current_view_fromXML();
  std::string current_view_toXML() const;
  void Handle_SaveView();
  void Handle_SaveViewAs();
  void Handle_DeleteView();

  // Downloads (run on the page's strand): false, with a 403 answer, unless the signed-in user
  // is still an active administrator; else names the file from the pattern and the local time.
  bool StartDownload(webui::WResource& resource, const char* pattern, webui::Http::Response& response);
  // The records as the panels stand, streamed; 0 when only the header is written.
  int write_report_csv(webui::Http::Response& response);
  int write_totals_csv(webui::Http::Response& response);

 private:
  // One list panel: its table, its parameters' stem ("varn_Report_Jobs") and whether its
  // rows' keys are their object names (else their texts).
  struct ListPanel {
    webui::WPanel* panel = nullptr;
    webui::WTable* table = nullptr;
    std::string stem;
    bool keyed_by_name = true;
    bool icons_follow = false;  // the rows' icon anchors are enabled and disabled with them
  };

  std::unique_ptr<webui::WToolBar> ToolBar();
  std::unique_ptr<webui::WPanel> NewPanel(const char* title, const std::string& collapse_key, const char* fallback);
  std::unique_ptr<webui::WPanel> PeriodPanel();
  std::unique_ptr<webui::WPanel> ListPanelWidget(ListPanel& list, const char* title, const std::string& query,
                                                 void (qmk_usage_stats2::*handler)());
  void FillList(ListPanel& list, const std::string& query, void (qmk_usage_stats2::*handler)());
  void AddListRow(ListPanel& list, int row, const std::string& key, const std::string& label, const std::string& icon,
                  void (qmk_usage_stats2::*handler)());
  void HandleListClicked(ListPanel& list);
  static qmk_report_list ReadList(const ListPanel& list);
  static std::vector<std::string> TickedLabels(const ListPanel& list);
  static webui::WCheckBox* AllBox(const ListPanel& list);
  static webui::WCheckBox* RowBox(const ListPanel& list, int row);
  static std::string RowKey(const ListPanel& list, int row);
  std::unique_ptr<webui::WContainerWidget> ReportArea();
  void Refresh();
  void ReadSort();
  std::string Summary(long long count) const;
  std::string ListLabel(const char* word, const ListPanel& list, const char* all) const;
  void ReadPage();
  void ReadTotals(std::map<std::string, int>& rows, const std::map<std::string, int>& columns,
                  qmk_report_granularity granularity, const qmk_report_filter& filter);
  void BuildChart(qmk_report_granularity granularity);
  qmv_user& User() const;
  std::map<std::string, std::string> ChosenActivities(const qmk_report_filter& filter) const;
  qmk_report_views Views() const;
  webui::WMenuItem* AddViewEntry(const std::string& id, const std::string& name);
  std::vector<webui::WMenuItem*> ViewEntries() const;
  static qmk_report_view_state::List ViewList(const ListPanel& list);
  void ApplyPeriod(const qmk_report_view_state& state);
  static void ApplyList(ListPanel& list, const qmk_report_view_state::List& state);
  void AddDownloadButtons(webui::WToolBar& bar);
  webui::WPushButton* AddDownloadButton(webui::WToolBar& bar, int number, std::shared_ptr<webui::WResource> resource);
  void ForgetDownloads();

  std::map<std::string, std::string> selected_activities;
  int chart_scale = 3;
  int chart_mode = 6;
  std::shared_ptr<webui::WStandardItemModel> report_model;
  webui::WTableView* report_view = nullptr;
  webui::WTableView* totals_view = nullptr;
  webui::Chart::WCartesianChart* chart = nullptr;
  webui::WPushButton* download_report_button = nullptr;
  webui::WPushButton* download_totals_button = nullptr;
  std::shared_ptr<webui::WStandardItemModel> totals_model;
  int page_size = 70;
  webui::WPanel* periods_panel = nullptr;
  std::unique_ptr<webui::WButtonGroup> period_group;
  webui::WRadioButton* period_all = nullptr;
  webui::WRadioButton* period_today = nullptr;
  webui::WRadioButton* period_last24h = nullptr;
  webui::WRadioButton* period_last_week = nullptr;
  webui::WRadioButton* period_last_month = nullptr;
  webui::WRadioButton* period_range = nullptr;
  webui::WDateEdit* date_from = nullptr;
  webui::WDateEdit* date_to = nullptr;
  webui::WSplitButton* views_button = nullptr;
  webui::WPopupMenu* views_menu = nullptr;
  ListPanel jobs;
  ListPanel objtypes;
  ListPanel users;
  ListPanel activity;
  webui::WText* status_text = nullptr;
  std::string current_view_id;

  // Where the table's pages stand: the filter and order of the last run and the rows read.
  struct Paging {
    bool active = false;
    qmk_report_filter filter;
    int sort_column = 1;
    bool descending = true;
    long long offset = 0;
    bool more = false;
  };
  Paging paging_;
  std::shared_ptr<webui::WResource> report_download;
  std::shared_ptr<webui::WResource> totals_download;
  bool built_ = false;
};
