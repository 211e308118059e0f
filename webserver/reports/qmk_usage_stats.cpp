/*
 * Shows the usage statistics page: a toolbar for choosing events, scale and period, and an area
 * that holds the resulting chart and table. Menu choices and the events dialog only change
 * members; the report is computed when one of the two report buttons is pressed. That run discards
 * the old widgets, counts the chosen events per time slot into a new shared model, and builds the
 * chart and the table on it. CreateAppView has to run first, since the handlers use the menus and
 * the area it creates.
 */
#include "qmk_usage_stats.h"

#include "qmk_stats_chart.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/db/DbDialect.h>
#include <core/db/DbLease.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <webui/Chart/WCartesianChart.h>
#include <webui/Chart/WDataSeries.h>
#include <webui/ItemValue.h>
#include <webui/WBoxLayout.h>
#include <webui/WBrush.h>
#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WDate.h>
#include <webui/WDateTime.h>
#include <webui/WDialog.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WSplitButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WTime.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <cstdio>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
constexpr int kChartWidth = 1024;
constexpr int kChartHeight = 600;
// Must equal the row height set in the table setup, because the table's total height is computed
// from it here.
constexpr int kTableRowHeight = 28;

qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// The toolbar owns the button; the returned pointer is for connecting its signal.
webui::WPushButton* AddButton(webui::WToolBar& bar, const char* name, const std::string& text, const char* icon,
                              const std::string& tooltip = {}) {
  auto button = std::make_unique<webui::WPushButton>(text);
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  if (!tooltip.empty()) button->setToolTip(tooltip);
  return bar.addButton(std::move(button));
}

// Hours are used only at the day scale for today or yesterday. Both periods have a start and span
// one day, which the hourly statement and PointOf depend on.
bool IsHourly(int scale, int period) {
  return scale == kStatsDay && (period == static_cast<int>(qmk_stats_period::Today) ||
                                period == static_cast<int>(qmk_stats_period::Yesterday));
}

// The date of a slot text "YYYY-MM-DD…"; a year's slot is its 1 January.
webui::WDate SlotDate(const std::string& slot, int scale) {
  // Month and day keep their 1 when the slot is just a year, so "2024" gives 1 January 2024. Text
  // after the day, such as a time, is not read.
  int year = 0, month = 1, day = 1;
  if (scale == kStatsYear)
    std::sscanf(slot.c_str(), "%d", &year);
  else
    std::sscanf(slot.c_str(), "%d-%d-%d", &year, &month, &day);
  return webui::WDate(year, month, day);
}

// A slot's key (its order in time) and its point on the chart's axis.
struct TimePoint {
  // Zero-padded from year to hour, so that text order is time order: 5 March 2024 is "20240305",
  // and its slot at 7 o'clock "2024030507".
  std::string key;
  std::any value;
};

TimePoint PointOf(const std::string& slot, int scale, bool hourly, const qmk_stats_bounds& bounds) {
  char key[32];
  if (hourly) {
    // An hourly slot holds only the hour, so the day comes from the start of the period. The bound
    // is read unchecked and must be set when `hourly` is true.
    const std::tm& day = *bounds.from;
    int hour = 0;
    std::sscanf(slot.c_str(), "%d", &hour);
    std::snprintf(key, sizeof key, "%04d%02d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, hour);
    return {key,
            webui::WDateTime(webui::WDate(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday), webui::WTime(hour, 0, 0))};
  }
  webui::WDate date = SlotDate(slot, scale);
  std::snprintf(key, sizeof key, "%04d%02d%02d", date.year(), date.month(), date.day());
  return {key, date};
}

}  // namespace

qmk_usage_stats::qmk_usage_stats() { CNFLogAv log(kProgram, "qmk_usage_stats::qmk_usage_stats"); }

qmk_usage_stats::~qmk_usage_stats() = default;

// Builds a menu whose entries each store their number in `member`. Texts and numbers are paired by
// index, so `values` needs at least as many entries as `items`. The reference to `member` is kept
// by the click handlers and has to stay valid as long as the menu does, which is why the callers
// pass fields of this object. The created entries are appended to `menu_items`, in the same order,
// for update_menus.
webui::WSplitButton* qmk_usage_stats::AddMenuButton(webui::WToolBar& bar, const char* name, const char* label,
                                                    const std::vector<const char*>& items,
                                                    const std::vector<int>& values, int& member,
                                                    std::vector<webui::WMenuItem*>& menu_items) {
  auto split = std::make_unique<webui::WSplitButton>(Loc(label));
  split->setObjectName(name);
  auto menu = std::make_unique<webui::WPopupMenu>();
  for (size_t i = 0; i < items.size(); ++i) {
    webui::WMenuItem* item = menu->addItem(Loc(items[i]));
    item->setCheckable(true);
    item->setObjectName(std::string(name) + "_" + std::to_string(values[i]));
    const int value = values[i];
    item->triggered().connect(bindSafe([this, &member, value](webui::WMenuItem*) {
      member = value;
      update_menus();
    }));
    menu_items.push_back(item);
  }
  // Taken before the split button becomes the owner; the click handler below still needs the menu.
  webui::WPopupMenu* raw_menu = menu.get();
  split->setMenu(std::move(menu));
  webui::WSplitButton* raw = bar.addWidget(std::move(split));
  // The label opens the menu as the arrow does.
  raw->actionButton()->clicked().connect(bindSafe([raw, raw_menu] { raw_menu->popup(raw); }));
  return raw;
}

// Refresh and generate run the same handler. The number lists are stored in members because
// update_menus later compares them, index by index, with the menu entries.
std::unique_ptr<webui::WToolBar> qmk_usage_stats::ToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("stats_toolbar");
  AddButton(*bar, "stats_refresh", "", "qmv/icons_o/16x16/refresh.png", Loc("Refrescar"))
      ->clicked()
      .connect(bindSafe(&qmk_usage_stats::handle_do_report));
  bar->addSeparator();
  AddButton(*bar, "stats_events", Loc("Eventos"), "qmv/icons_o/16x16/checkbox.png")
      ->clicked()
      .connect(bindSafe(&qmk_usage_stats::handle_show_events_dlg));
  // Shown from day to year, the reverse of the enum's numbering, so these values run 3, 2, 1, 0
  // and must stay in step with the labels.
  scale_values_ = {kStatsDay, kStatsWeek, kStatsMonth, kStatsYear};
  scale_button = AddMenuButton(*bar, "stats_scale", "Escala", {"Día", "Semana", "Mes", "Año"}, scale_values_,
                               stats_scale, scale_items);
  // These are the numbers of qmk_stats_period, to which handle_do_report casts the choice; labels,
  // numbers and enum must keep the same order.
  period_values_ = {0, 1, 2, 3, 4, 5, 6};
  period_button = AddMenuButton(*bar, "stats_period", "Periodo",
                                {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Este mes", "Mes anterior", "Todos"},
                                period_values_, stats_period, period_items);
  bar->addSeparator();
  AddButton(*bar, "stats_generate", Loc("Generar"), "qmv/icons_o/16x16/media_play.png")
      ->clicked()
      .connect(bindSafe(&qmk_usage_stats::handle_do_report));
  bar->addSeparator();
  return bar;
}

int qmk_usage_stats::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_usage_stats::CreateAppView");
  auto page = std::make_unique<webui::WVBoxLayout>();
  auto header = std::make_unique<webui::WContainerWidget>();
  header->setObjectName("stats_header");
  header->addNew<webui::WText>("<h4><img src='qmv/icons_o/24x24/receipt.png'/>" + HtmlEscaped(Loc("Informes")) +
                               "</h4>");
  header->addWidget(ToolBar());
  // Marks the initial choices, so it has to follow ToolBar, which creates the entries.
  update_menus();
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setObjectName("stats_scroll");
  scroll->setScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  auto area = std::make_unique<webui::WContainerWidget>();
  area->setObjectName("stats_area");
  // The scroll area takes ownership next; this pointer is what the report later clears and fills.
  stats_area = area.get();
  scroll->setWidget(std::move(area));
  // Stretch 0 keeps the header at its own height and 1 gives the remaining height to the report.
  page->addWidget(std::move(header), 0);
  page->addWidget(std::move(scroll), 1);
  layout->addLayout(std::move(page), 1);
  return 1;
}

// Makes both menus show the current choice: the chosen entry is ticked and disabled, so it cannot
// be picked or unticked again, and the others are reset. It does not rerun the report.
void qmk_usage_stats::update_menus() {
  auto mark = [](const std::vector<webui::WMenuItem*>& items, const std::vector<int>& values, int chosen) {
    for (size_t i = 0; i < items.size(); ++i) {
      items[i]->setChecked(values[i] == chosen);
      items[i]->setDisabled(values[i] == chosen);
    }
  };
  mark(scale_items, scale_values_, stats_scale);
  mark(period_items, period_values_, stats_period);
}

// Lets an administrator tick the event kinds to count. The call blocks in exec until the dialog
// closes, so the dialog can be a local and its handlers can refer to it. The selection changes
// only after acceptance; cancel and Escape leave it as it was.
void qmk_usage_stats::handle_show_events_dlg() {
  if (!qmk_require_administrator(App())) return;
  webui::WDialog dialog(Loc("Seleccionar eventos"));
  dialog.setObjectName("stats_events_dialog");
  dialog.setWidth(webui::WLength(640));
  dialog.setHeight(webui::WLength(480));
  auto* scroll = dialog.contents()->addNew<webui::WScrollArea>();
  scroll->setHeight(webui::WLength(300));
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* table = box->addNew<webui::WTable>();
  table->setObjectName("stats_events_table");
  table->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  table->setStyleClass("table form-inline");
  table->addStyleClass("table-bordered");
  table->setHeaderCount(1);
  table->rowAt(0)->addStyleClass("info");
  table->elementAt(0, 0)->addNew<webui::WText>(Loc("Evento"), webui::TextFormat::Plain);
  table->elementAt(0, 1)->addNew<webui::WText>(Loc("Objeto"), webui::TextFormat::Plain);
  std::vector<std::pair<webui::WCheckBox*, std::string>> boxes;
  try {
    qmk_recordset query(App().client());
    // Records with a null type and with an empty one become a single entry, matching how the
    // report groups them.
    if (!query.do_select("SELECT DISTINCT activity, COALESCE(to_obj_type, '') AS to_obj_type FROM qmv_user_activity "
                         "ORDER BY activity, to_obj_type"))
      throw std::runtime_error(query.last_error());
    // Row 0 is the header, so the data starts at 1.
    for (int row = 1; !query.is_eof(); query.move_next(), ++row) {
      const std::string activity = query.get_val_string("activity");
      const std::string type = query.get_val_string("to_obj_type");
      // The slash is there even without a type, as in "UserLogon/", so the last slash separates
      // the two parts even if the activity contains one.
      const std::string key = activity + "/" + type;
      auto* check = table->elementAt(row, 0)->addNew<webui::WCheckBox>(activity);
      table->elementAt(row, 1)->addNew<webui::WText>(type, webui::TextFormat::Plain);
      if (selected_events.count(key)) {
        check->setChecked(true);
        table->rowAt(row)->addStyleClass("success");
      }
      // The check boxes belong to the table inside the dialog; these pointers are valid until the
      // dialog is destroyed at the end of the method.
      boxes.emplace_back(check, key);
    }
  } catch (const std::exception& error) {
    App().ReportDbError("qmk_usage_stats::handle_show_events_dlg", "qmv_user_activity", error.what());
  }
  scroll->setWidget(std::move(box));
  auto* accept = dialog.footer()->addNew<webui::WPushButton>(Loc("Aceptar"));
  accept->setObjectName("stats_events_accept");
  accept->setIcon(webui::WLink("qmv/icons_o/16x16/check.png"));
  accept->clicked().connect([&dialog] { dialog.accept(); });
  auto* cancel = dialog.footer()->addNew<webui::WPushButton>(Loc("Cancelar"));
  cancel->setObjectName("stats_events_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/16x16/delete.png"));
  cancel->clicked().connect([&dialog] { dialog.reject(); });
  dialog.contents()->enterPressed().connect([&dialog] { dialog.accept(); });
  dialog.contents()->escapePressed().connect([&dialog] { dialog.reject(); });
  dialog.setModal(true);
  // The right is checked again after acceptance, because the session may have changed while the
  // dialog was open. A cancelled dialog skips that check.
  if (dialog.exec() != webui::DialogCode::Accepted || !qmk_require_administrator(App())) return;
  // Rebuilt from the boxes, so a kind no longer listed drops out. Key and value are the same text,
  // and the map keeps the kinds sorted.
  selected_events.clear();
  for (const auto& [check, key] : boxes)
    if (check->isChecked()) selected_events[key] = key;
}

// Adds each result row's count to its time point's row and its kind's column; a row for each
// time point in the order of first occurrence.
void qmk_usage_stats::ReadCounts(std::map<std::string, int>& rows, const qmk_stats_bounds& bounds, bool hourly) {
  // The lease supplies the dialect for the statement and then moves into the recordset, so the SQL
  // is built before the move.
  DbLease lease = App().client().db();
  std::vector<std::string> kinds;
  std::map<std::string, int> columns;
  for (const auto& [key, value] : selected_events) {
    kinds.push_back(key);
    // Columns count from 1 in the map's order, the order in which handle_do_report writes the
    // headers: "Open/Doc" and "UserLogon/" get columns 1 and 2.
    columns[key] = static_cast<int>(kinds.size());
  }
  const qmk_stats_statement statement = qmk_stats_grouping(lease.dialect(), kinds, stats_scale, hourly, bounds);
  qmk_recordset query(std::move(lease));
  for (const auto& [name, value] : statement.texts) query.add_param(name, value);
  for (const auto& [name, value] : statement.dates) query.add_param(name, value);
  const std::string& sql = statement.sql;
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
  for (; !query.is_eof(); query.move_next()) {
    auto found = columns.find(query.get_val_string("activity") + "/" + query.get_val_string("kind_type"));
    // A row whose texts differ from the chosen key, as a looser text comparison in the database
    // could return, has no column and is skipped.
    if (found == columns.end()) continue;
    TimePoint point = PointOf(query.get_val_string("slot"), stats_scale, hourly, bounds);
    // Kinds with the same time point share a row through its key. Text that is not a number makes
    // std::stod throw, which the caller reports like a failed query.
    qmk_stats_add_total(*stats_model, rows, point.key, point.value, found->second,
                        std::stod(query.get_val_string("items")));
  }
}

// Replaces the shown report. The old one is removed before the selection is looked at, so running
// with no events leaves an empty area.
void qmk_usage_stats::handle_do_report() {
  if (!qmk_require_administrator(App())) return;
  stats_model.reset();
  // The clear below destroys the chart, so the pointer is dropped first.
  stats_chart = nullptr;
  stats_area->clear();
  if (selected_events.empty()) return;
  const int kinds = static_cast<int>(selected_events.size());
  // Starts without rows; the extra column is the time in column 0.
  stats_model = std::make_shared<webui::WStandardItemModel>(0, kinds + 1);
  int column = 1;
  for (const auto& [key, value] : selected_events)
    stats_model->setHeaderData(column++, webui::Orientation::Horizontal, key);
  // Derived from the same period as the bounds below, so an hourly report has the start date that
  // PointOf reads.
  const bool hourly = IsHourly(stats_scale, stats_period);
  const qmk_stats_bounds bounds = qmk_stats_period_bounds(static_cast<qmk_stats_period>(stats_period), NowLocalTm());
  std::map<std::string, int> rows;
  bool complete = true;
  try {
    ReadCounts(rows, bounds, hourly);
  } catch (const std::exception& error) {
    complete = false;
    App().ReportDbError("qmk_usage_stats::handle_do_report", "qmv_user_activity", error.what());
  }
  // After a failure the gaps stay empty, so that slots not read are not shown as counts of 0. What
  // was read before the failure is still drawn.
  if (complete) qmk_stats_fill_zeros(*stats_model);
  // The order of these calls is the order on the page: chart above, table below.
  BuildChart(hourly);
  BuildTable();
}

// Call it once the model has its columns, as the setup creates one line for each. The area owns
// the chart and `stats_chart` only refers to it until the next report clears the area.
void qmk_usage_stats::BuildChart(bool hourly) {
  stats_chart = stats_area->addNew<webui::Chart::WCartesianChart>(webui::Chart::ChartType::Scatter);
  stats_chart->setObjectName("stats_chart");
  qmk_stats_setup_chart(*stats_chart, stats_model, hourly);
  stats_chart->resize(webui::WLength(kChartWidth), webui::WLength(kChartHeight));
  stats_chart->setMargin(webui::WLength::Auto(), webui::Side::Left | webui::Side::Right);
}

void qmk_usage_stats::BuildTable() {
  auto* table = stats_area->addNew<webui::WTableView>();
  table->setObjectName("stats_table");
  // The size is worked out from the content: seven slots need eight rows with the header, so the
  // height is 8 * 28 + 20 = 244 pixels. The width likewise gets 20 pixels beyond the sum of the
  // columns.
  const int width = qmk_stats_setup_table(*table, stats_model);
  // The table shows its rows whole, under the chart, and scrolls with the page.
  table->resize(webui::WLength(width + 20), webui::WLength((stats_model->rowCount() + 1) * kTableRowHeight + 20));
}
