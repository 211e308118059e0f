// qmk_usage_stats2: the page, its tool bar and its life; the panels, the report table and the
// chart have files of their own.
#include "qmk_usage_stats2.h"

#include "qmk_usage_stats2_support.h"

#include <webserver/session/qmk_admin_check.h>

#include <common/HtmlEscape.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/Chart/WCartesianChart.h>
#include <webui/WBoxLayout.h>
#include <webui/WButtonGroup.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMenuItem.h>
#include <webui/WPanel.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WSplitButton.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

using qmk_report_screen::App;
using qmk_report_screen::Loc;

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
constexpr int kTotalsWidth = 300;
// The totals table and the chart share this height, so they line up side by side in one row.
constexpr int kTotalsHeight = 400;
constexpr int kChartWidth = 700;

// The collapse parameters of the five panels, stored when the screen goes.
constexpr const char* kPeriodsCollapse = "varn_Report_Periods_Collapse";

// Returns the new entry unconnected, so that each caller can attach its own handler to
// triggered().
webui::WMenuItem* AddViewItem(webui::WPopupMenu& menu, const char* name, const char* text, const char* icon) {
  webui::WMenuItem* item = menu.addItem(Loc(text));
  item->setObjectName(name);
  item->setIcon(icon);
  return item;
}

}  // namespace

// Sets up only the two models and the traits of the four list panels; widgets come later, in
// CreateAppView. The stems are part of the names under which a user's settings are stored, so
// changing one loses what was saved. For example, "varn_Report_Jobs" becomes
// "varn_Report_Jobs_Collapse" in the destructor.
qmk_usage_stats2::qmk_usage_stats2()
    : report_model(std::make_shared<webui::WStandardItemModel>()),
      totals_model(std::make_shared<webui::WStandardItemModel>()) {
  CNFLogAv log(kProgram, "qmk_usage_stats2::qmk_usage_stats2");
  jobs.stem = "varn_Report_Jobs";
  objtypes.stem = "varn_Report_ObjTypes";
  users.stem = "varn_Report_Users";
  users.icons_follow = true;
  activity.stem = "varn_Report_Activity";
  // Activity rows are keyed by their texts, while the other three lists keep the default, the
  // object name.
  activity.keyed_by_name = false;
  activity.icons_follow = true;
}

qmk_usage_stats2::~qmk_usage_stats2() {
  // The download resources hold a pointer to this screen and are shared with the buttons' links,
  // so they may outlive it. They have to let go of it before anything else is torn down.
  ForgetDownloads();
  // Until built_ is set the panel pointers may still be null, and the lambda below dereferences
  // them. Without an application instance there is no session through which to reach the user.
  if (!built_ || !qmk_app::instance()) return;
  auto collapsed = [](const webui::WPanel* panel) { return std::string(panel->isCollapsed() ? "1" : "0"); };
  User().save_params({{kPeriodsCollapse, collapsed(periods_panel)},
                      {users.stem + "_Collapse", collapsed(users.panel)},
                      {jobs.stem + "_Collapse", collapsed(jobs.panel)},
                      {objtypes.stem + "_Collapse", collapsed(objtypes.panel)},
                      {activity.stem + "_Collapse", collapsed(activity.panel)}});
}

qmv_user& qmk_usage_stats2::User() const { return App().user(); }

// Besides building the bar, this loads the stored view id into current_view_id, which
// CreateAppView passes to select_view at the end. An empty id means that no view is current.
std::unique_ptr<webui::WToolBar> qmk_usage_stats2::ToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("report_toolbar");
  auto refresh = std::make_unique<webui::WPushButton>();
  refresh->setObjectName("report_refresh");
  refresh->setIcon(webui::WLink("qmv/icons_o/16x16/refresh.png"));
  refresh->setToolTip(Loc("Refrescar"));
  refresh->clicked().connect(bindSafe(&qmk_usage_stats2::Handle_Refresh));
  bar->addButton(std::move(refresh));

  current_view_id = User().get_param_value("report_view_current_view", "");
  auto split = std::make_unique<webui::WSplitButton>();
  split->setObjectName("report_views");
  split->actionButton()->setIcon(webui::WLink("qmv/icons_o/16X16/table.png"));
  auto menu = std::make_unique<webui::WPopupMenu>();
  // The menu and the split button are handed over to their owners below, so raw pointers are kept
  // for the entries and handlers that need them later.
  views_menu = menu.get();
  AddViewItem(*views_menu, "report_view_save", "Salvar cambios en la vista",
              "qmv/icons_o/16X16/table_selection_block.png")
      ->triggered()
      .connect(bindSafe(&qmk_usage_stats2::Handle_SaveView));
  AddViewItem(*views_menu, "report_view_save_as", "Salvar como nueva vista",
              "qmv/icons_o/16X16/table_selection_block.png")
      ->triggered()
      .connect(bindSafe(&qmk_usage_stats2::Handle_SaveViewAs));
  AddViewItem(*views_menu, "report_view_delete", "Borrar vista actual", "qmv/icons_o/16X16/delete.png")
      ->triggered()
      .connect(bindSafe(&qmk_usage_stats2::Handle_DeleteView));
  views_menu->addSeparator();
  split->setMenu(std::move(menu));
  views_button = split.get();
  // Comes after the fixed entries and the separator, so the user's own views are listed below
  // them, and after both member pointers are set.
  PopulateViews();
  bar->addWidget(std::move(split));
  // The action button opens the menu as the arrow does.
  views_button->actionButton()->clicked().connect(bindSafe([this] { views_menu->popup(views_button); }));
  if (current_view_id.empty()) views_button->actionButton()->setText(Loc("Nueva vista"));
  AddDownloadButtons(*bar);
  return bar;
}

// Stacks the record table, a row with the totals table and the chart, and the status line. Each
// widget's pointer is stored before ownership moves into a layout. No model is attached here, so
// the area stays empty until select_view runs the first report.
std::unique_ptr<webui::WContainerWidget> qmk_usage_stats2::ReportArea() {
  auto area = std::make_unique<webui::WContainerWidget>();
  area->setObjectName("report_area");
  auto* layout = area->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  auto table = std::make_unique<webui::WTableView>();
  report_view = table.get();
  report_view->setObjectName("report_table");
  report_view->addStyleClass("qmv-report-table");
  report_view->setAlternatingRowColors(true);
  report_view->setSelectionMode(webui::SelectionMode::Extended);
  report_view->setDragEnabled(false);
  report_view->columnResized().connect(bindSafe(&qmk_usage_stats2::Handle_ColumnResized));
  report_view->headerClicked().connect(bindSafe(&qmk_usage_stats2::Handle_ColumnHeaderClicked));
  // Scrolling is what brings in further pages of records, so without this connection the table
  // would stop at the first one.
  report_view->scrolled().connect(bindSafe(&qmk_usage_stats2::table_scrolled));
  layout->addWidget(std::move(table), 1);
  // Index 0 is the table just added, the only item with a stretch factor. The handle sits between
  // it and the totals row added below.
  layout->setResizable(0);

  auto totals_row = std::make_unique<webui::WHBoxLayout>();
  auto totals = std::make_unique<webui::WTableView>();
  totals_view = totals.get();
  totals_view->setObjectName("report_totals");
  totals_view->resize(webui::WLength(kTotalsWidth), webui::WLength(kTotalsHeight));
  totals_row->addWidget(std::move(totals), 0);
  // Index 0 is the totals table here, which lets the user drag the border between it and the
  // chart.
  totals_row->setResizable(0);
  auto graph = std::make_unique<webui::Chart::WCartesianChart>(webui::Chart::ChartType::Scatter);
  chart = graph.get();
  chart->setObjectName("report_chart");
  chart->resize(webui::WLength(kChartWidth), webui::WLength(kTotalsHeight));
  totals_row->addWidget(std::move(graph), 0);
  // The stretch takes up spare width, so the table and the chart stay together on the left at 300
  // and 700 pixels.
  totals_row->addStretch(1);
  layout->addLayout(std::move(totals_row), 0);

  auto status = std::make_unique<webui::WText>();
  status_text = status.get();
  status_text->setObjectName("report_status");
  // With plain format, characters such as "<" or "&" in the summary are shown as they are and not
  // read as markup.
  status_text->setTextFormat(webui::TextFormat::Plain);
  status_text->setHeight(webui::WLength(15));
  layout->addWidget(std::move(status), 0);
  return area;
}

// Builds everything first and runs the report last. The tool bar supplies the current view id, and
// the panels and the report area supply the widgets that a view and a report work on, so
// select_view must stay after all of them.
int qmk_usage_stats2::CreateAppView(webui::WVBoxLayout* root) {
  CNFLogAv log(kProgram, "qmk_usage_stats2::CreateAppView");
  auto page = std::make_unique<webui::WVBoxLayout>();
  auto header = std::make_unique<webui::WContainerWidget>();
  header->setObjectName("report_header");
  // The title sits inside markup, so its translation is escaped; otherwise a "<" or "&" in it
  // could disturb the tags around it.
  header->addNew<webui::WText>("<h4><img src='qmv/icons_o/24x24/receipt.png'/>" + HtmlEscaped(Loc("Informes")) +
                               "</h4>");
  auto bar = ToolBar();

  auto body = std::make_unique<webui::WHBoxLayout>();
  body->setContentsMargins(0, 0, 0, 0);
  auto panels_area = std::make_unique<webui::WScrollArea>();
  panels_area->setObjectName("report_panels");
  panels_area->setHeight(webui::WLength(100, webui::LengthUnit::Percentage));
  auto column = std::make_unique<webui::WContainerWidget>();
  column->setMargin(webui::WLength(0));
  column->addWidget(PeriodPanel());
  column->addWidget(ListPanelWidget(jobs, "Trabajos", "SELECT * FROM qmv_jobs ORDER BY job_name",
                                    &qmk_usage_stats2::Handle_JobsClicked));
  // A record of no object type (a logon) has an empty one: nothing to tick.
  column->addWidget(ListPanelWidget(objtypes, "Obj type",
                                    "SELECT DISTINCT to_obj_type FROM qmv_user_activity_view2 WHERE to_obj_type IS "
                                    "NOT NULL AND to_obj_type <> '' ORDER BY to_obj_type",
                                    &qmk_usage_stats2::Handle_ObjTypesClicked));
  // The system account acts for the batch servers; nobody reports on it as a person.
  column->addWidget(ListPanelWidget(
      users, "Usuarios",
      std::string("SELECT * FROM qmv_users WHERE id <> '") + qmv_user::kSystemUserId + "' ORDER BY name",
      &qmk_usage_stats2::Handle_UsersClicked));
  column->addWidget(ListPanelWidget(activity, "Actividad",
                                    "SELECT DISTINCT activity AS actv FROM qmv_user_activity_view ORDER BY activity",
                                    &qmk_usage_stats2::Handle_ActivityClicked));
  panels_area->setWidget(std::move(column));
  body->addWidget(std::move(panels_area), 0);

  auto report = std::make_unique<webui::WVBoxLayout>();
  report->setContentsMargins(0, 0, 0, 0);
  // The area takes the column's height; the table's lower border is the one to drag.
  report->addWidget(ReportArea(), 1);
  report->setSpacing(4);
  body->addLayout(std::move(report), 1);
  body->setSpacing(4);

  page->addWidget(std::move(header), 0)->addWidget(std::move(bar));
  page->addLayout(std::move(body), 1);
  root->addLayout(std::move(page), 1);
  // All five panels exist from here on, so the destructor may read their collapse state.
  built_ = true;
  // select_view takes its id by reference and changes which view is current. The copy keeps its
  // argument stable even if current_view_id is assigned on the way.
  select_view(std::string(current_view_id));
  return 1;
}

// The rights are checked on each click, because they can be withdrawn while the page stays open.
// Refresh makes no check of its own, so a handler must do it before calling.
void qmk_usage_stats2::Handle_Refresh() {
  if (!qmk_require_administrator(App())) return;
  Refresh();
}

// Reruns the records and then the totals under the current filter. It calls
// PopulateDatabaseActivity and not PopulateActivity, so the table's columns, widths and order are
// not set up again.
void qmk_usage_stats2::Refresh() {
  PopulateDatabaseActivity();
  PopulateChart();
}
