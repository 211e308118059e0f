// qmk_usage_stats2: the five filter panels, their state kept in user parameters, and the
// filter they give.
#include "qmk_usage_stats2.h"
#include "qmk_usage_stats2_support.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
#include <webui/WAnchor.h>
#include <webui/WAnimation.h>
#include <webui/WButtonGroup.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDate.h>
#include <webui/WDateEdit.h>
#include <webui/WImage.h>
#include <webui/WPanel.h>
#include <webui/WRadioButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTemplate.h>

#include <cstdlib>

namespace qmk_report_screen {

// Dereferences the instance pointer unchecked, so it may be called only where a qmk_app instance
// exists.
qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

}  // namespace qmk_report_screen

using qmk_report_screen::App;
using qmk_report_screen::Loc;

namespace {

constexpr int kPanelWidth = 300;
constexpr int kDateWidth = 150;
// Distance between the two dates a new period panel starts with; it does not limit the range the
// user picks.
constexpr int kRangeDays = 30;
// Holds the index of the chosen radio button, not its name: Handle_PeriodClicked writes it and
// PeriodPanel reads it back.
constexpr const char* kPeriodParam = "varn_Report_PeriodSel";
constexpr const char* kServerIcon = "qmv/icons_o/24x24/server.png";

// Makes an id fit to be a row key: "{AB-1}" becomes "AB-1". The key then serves as object name and
// as the tail of a parameter name, so both sides must be stripped alike.
std::string NoBraces(std::string key) {
  std::erase(key, '{');
  std::erase(key, '}');
  return key;
}

// A type not listed gives an empty path. AddListRow still makes the image link then, which keeps
// the check box the second widget of its cell.
std::string UserIcon(const std::string& type) {
  if (type == "admin") return "qmv/icons_o/24x24/gearwheels.png";
  if (type == "editor") return "qmv/icons_o/24x24/pencil.png";
  if (type == "operator" || type == "indexer") return "qmv/icons_o/24x24/user.png";
  if (type == "cloud") return "qmv/icons_o/24x24/cloud.png";
  return "";
}

// std::tm counts years from 1900 and months from 0, so 2026-03-01 becomes 126, 2, 1. The time of
// day stays at midnight from the zeroed struct.
std::tm TmOf(const webui::WDate& date) {
  std::tm time{};
  time.tm_year = date.year() - 1900;
  time.tm_mon = date.month() - 1;
  time.tm_mday = date.day();
  // A negative value leaves it to the C library to find out whether daylight saving time applies
  // on that date.
  time.tm_isdst = -1;
  return time;
}

}  // namespace

// The frame shared by the period panel and the four lists. The collapsed state comes from the
// user's parameter, with the fallback for a user who has none; "1" means collapsed and any other
// value open.
std::unique_ptr<webui::WPanel> qmk_usage_stats2::NewPanel(const char* title, const std::string& collapse_key,
                                                          const char* fallback) {
  auto panel = std::make_unique<webui::WPanel>();
  panel->setTitle(Loc(title));
  panel->setStyleClass("centered-example");
  panel->setCollapsible(true);
  panel->setCollapsed(User().get_param_value(collapse_key, fallback) == "1");
  panel->setAnimation(webui::WAnimation(webui::AnimationEffect::SlideInFromTop, webui::TimingFunction::EaseOut, 100));
  panel->setWidth(webui::WLength(kPanelWidth));
  return panel;
}

// Builds the radio buttons first, restores the stored choice, and then sets up the dates, whose
// enabled state depends on that choice. The caller gets ownership of the panel; periods_panel is a
// plain pointer to it and is valid only while the panel lives.
std::unique_ptr<webui::WPanel> qmk_usage_stats2::PeriodPanel() {
  auto panel = NewPanel("Periodo", "varn_Report_Periods_Collapse", "0");
  panel->setObjectName("report_Periods_panel");
  periods_panel = panel.get();
  auto box = std::make_unique<webui::WContainerWidget>();
  period_group = std::make_unique<webui::WButtonGroup>();
  // The order here is a contract. The position is what the user parameter stores and what
  // CurrentFilter casts to qmk_report_period, so "Hoy" is 1 and "Periodo:" is 5; moving an entry
  // would change the meaning of stored choices and of the filter.
  const std::pair<webui::WRadioButton**, const char*> buttons[] = {{&period_all, "Todo"},
                                                                   {&period_today, "Hoy"},
                                                                   {&period_last24h, "Últimas 24h"},
                                                                   {&period_last_week, "Última semana"},
                                                                   {&period_last_month, "Último mes"},
                                                                   {&period_range, "Periodo:"}};
  for (const auto& [member, label] : buttons) {
    auto* button = box->addNew<webui::WRadioButton>(Loc(label));
    // The count is taken before the button joins the group, so the names run from report_period_0
    // to report_period_5.
    button->setObjectName("report_period_" + std::to_string(period_group->count()));
    button->setInline(false);
    button->clicked().connect(bindSafe(&qmk_usage_stats2::Handle_PeriodClicked));
    period_group->addButton(button);
    *member = button;
  }
  const int chosen = std::atoi(User().get_param_value(kPeriodParam, "0").c_str());
  if (chosen >= 0 && chosen < period_group->count()) period_group->setSelectedButtonIndex(chosen);

  auto* dates = box->addNew<webui::WTemplate>(
      "\t<div class=\"form-horizontal\">\t\t<div class=\"form-group\">${date1}${date2}</div>\t</div>");
  const webui::WDate today = webui::WDate::currentServerDate();
  auto make_date = [&](const char* name, const char* var, const webui::WDate& date) {
    auto* field = dates->bindNew<webui::WDateEdit>(var);
    field->setObjectName(name);
    field->setFormat("dd/MM/yyyy");
    field->setReadOnly(true);
    field->setWidth(webui::WLength(kDateWidth));
    field->setDate(date);
    return field;
  };
  // With today at 31 March the range starts at 1 March.
  date_from = make_date("report_date_from", "date1", today.addDays(-kRangeDays));
  date_from->setMargin(webui::WLength(5), webui::Side::Bottom);
  date_to = make_date("report_date_to", "date2", today);
  // The end date may not lie before the start. The limit is a copy of the start date, so whoever
  // changes date_from must renew it, as Handle_DateFromChanged and ApplyPeriod do.
  date_to->setBottom(date_from->date());
  // The dates can be edited only under the range period; Handle_PeriodClicked keeps the same rule
  // after each click.
  const bool range = period_range->isChecked();
  date_from->setDisabled(!range);
  date_to->setDisabled(!range);
  date_from->changed().connect(bindSafe(&qmk_usage_stats2::Handle_DateFromChanged));
  date_to->changed().connect(bindSafe(&qmk_usage_stats2::Handle_DateToChanged));
  panel->setCentralWidget(std::move(box));
  return panel;
}

// Builds any of the four list panels: an "all" box in row 0 and the rows from the query below it.
// The list is told apart by its address, so the caller must pass the member itself and not a copy.
std::unique_ptr<webui::WPanel> qmk_usage_stats2::ListPanelWidget(ListPanel& list, const char* title,
                                                                 const std::string& query,
                                                                 void (qmk_usage_stats2::*handler)()) {
  // The activity list starts collapsed for a user without a stored state, the others open.
  auto panel = NewPanel(title, list.stem + "_Collapse", &list == &activity ? "1" : "0");
  // Cuts the common prefix off the stem, so "varn_Report_X" gives "report_X_panel". The stem must
  // be at least as long as the prefix, or substr throws.
  panel->setObjectName("report_" + list.stem.substr(std::string("varn_Report_").size()) + "_panel");
  list.panel = panel.get();
  auto table = std::make_unique<webui::WTable>();
  list.table = table.get();
  list.table->setStyleClass("table-condensed");
  // AllBox finds this box as the first widget of the cell at row 0, so nothing may be put before
  // it.
  auto* all = list.table->elementAt(0, 0)->addNew<webui::WCheckBox>(Loc("Todos"));
  all->clicked().connect(bindSafe(handler));
  // Must be set before FillList, because AddListRow reads this box to decide whether its row is
  // disabled. Without a stored value the list starts with everything chosen.
  all->setChecked(User().get_param_value(list.stem + "_Sel_All", "1") == "1");
  FillList(list, query, handler);
  if (&list == &activity) {
    auto scroll = std::make_unique<webui::WScrollArea>();
    scroll->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
    scroll->setHeight(webui::WLength(100, webui::LengthUnit::Percentage));
    // Ownership of the table moves into the scroll area, but the object itself stays where it is,
    // so list.table remains valid.
    scroll->setWidget(std::move(table));
    panel->setCentralWidget(std::move(scroll));
  } else {
    panel->setCentralWidget(std::move(table));
  }
  return panel;
}

// A list that cannot be read ends at the row reached; the error goes to the status line.
void qmk_usage_stats2::FillList(ListPanel& list, const std::string& query, void (qmk_usage_stats2::*handler)()) {
  try {
    qmk_recordset rows(App().client());
    // Thrown to reach the catch below, so a failed query and a failure while reading rows are
    // reported in one place.
    if (!rows.do_select(query)) throw std::runtime_error(rows.last_error());
    // Rows start at 1 because row 0 belongs to the "all" box; the loops over rows elsewhere count
    // on this.
    for (int row = 1; !rows.is_eof(); rows.move_next(), ++row) {
      if (&list == &jobs)
        AddListRow(list, row, NoBraces(rows.get_val_string("id_job")), rows.get_val_string("job_name"), kServerIcon,
                   handler);
      else if (&list == &users)
        AddListRow(list, row, NoBraces(rows.get_val_string("id")), rows.get_val_string("name"),
                   UserIcon(rows.get_val_string("type")), handler);
      else {
        // Object types and activities have no id of their own here, so the text shown is also the
        // key.
        const std::string value = rows.get_val_string(&list == &objtypes ? "to_obj_type" : "actv");
        AddListRow(list, row, value, value, kServerIcon, handler);
      }
    }
  } catch (const std::exception& error) {
    App().ReportDbError("qmk_usage_stats2::CreateAppView", "qmv_db", error.what());
  }
}

// Puts two widgets in the cell, the icon link at position 0 and the check box at position 1.
// RowBox and the code that disables the icons address them by these positions.
void qmk_usage_stats2::AddListRow(ListPanel& list, int row, const std::string& key, const std::string& label,
                                  const std::string& icon, void (qmk_usage_stats2::*handler)()) {
  webui::WTableCell* cell = list.table->elementAt(row, 0);
  auto* anchor = cell->addNew<webui::WAnchor>(webui::WLink("#"));
  anchor->addNew<webui::WImage>(webui::WLink(icon));
  auto* box = cell->addNew<webui::WCheckBox>(label);
  // Lists with ids keep the key in the object name, since the label is a display name. In the
  // other lists RowKey reads the key from the text.
  if (list.keyed_by_name) box->setObjectName(key);
  box->clicked().connect(bindSafe(handler));
  // The parameter name must match the one HandleListClicked writes: key "J1" is stored under the
  // stem followed by "_Sel_J1". A row with no stored value starts unticked.
  box->setChecked(User().get_param_value(list.stem + "_Sel_" + key, "0") == "1");
  const bool all = AllBox(list)->isChecked();
  // A row under "all" is disabled but keeps its tick, so the earlier selection is there again when
  // "all" is switched off.
  box->setDisabled(all);
  if (list.icons_follow) anchor->setDisabled(all);
}

// The cast is unchecked and rests on the layout ListPanelWidget gives to row 0.
webui::WCheckBox* qmk_usage_stats2::AllBox(const ListPanel& list) {
  return static_cast<webui::WCheckBox*>(list.table->elementAt(0, 0)->widget(0));
}

// Valid for rows from 1 to rowCount() - 1, where AddListRow put the box second; row 0 holds a
// single widget.
webui::WCheckBox* qmk_usage_stats2::RowBox(const ListPanel& list, int row) {
  return static_cast<webui::WCheckBox*>(list.table->elementAt(row, 0)->widget(1));
}

// Gives back the key that AddListRow was given, from the object name or from the label according
// to the kind of list.
std::string qmk_usage_stats2::RowKey(const ListPanel& list, int row) {
  const webui::WCheckBox* box = RowBox(list, row);
  return list.keyed_by_name ? box->objectName() : box->text();
}

// Saves the button's index but not the two dates, which start from the default range when the
// panel is next built.
void qmk_usage_stats2::Handle_PeriodClicked() {
  if (!qmk_require_administrator(App())) return;
  const bool range = period_range->isChecked();
  date_from->setDisabled(!range);
  date_to->setDisabled(!range);
  User().save_param(kPeriodParam, std::to_string(period_group->selectedButtonIndex()));
  Refresh();
}

void qmk_usage_stats2::Handle_DateFromChanged() {
  if (!qmk_require_administrator(App())) return;
  // The limit moves with the start date. An end date now before the start is pulled up to it: with
  // the start set to 10 March, an end of 5 March becomes 10 March.
  date_to->setBottom(date_from->date());
  if (date_from->date() > date_to->date()) date_to->setDate(date_from->date());
  Refresh();
}

void qmk_usage_stats2::Handle_DateToChanged() {
  if (!qmk_require_administrator(App())) return;
  Refresh();
}

// Click handlers take no arguments, so each list has its own small one that names its ListPanel.
void qmk_usage_stats2::Handle_JobsClicked() { HandleListClicked(jobs); }
void qmk_usage_stats2::Handle_ObjTypesClicked() { HandleListClicked(objtypes); }
void qmk_usage_stats2::Handle_UsersClicked() { HandleListClicked(users); }
void qmk_usage_stats2::Handle_ActivityClicked() { HandleListClicked(activity); }

// Stores the panel's "all" box and every row's tick together, whichever box was clicked.
void qmk_usage_stats2::HandleListClicked(ListPanel& list) {
  if (!qmk_require_administrator(App())) return;
  const bool all = AllBox(list)->isChecked();
  // Gathered into one vector and saved with one call after the loop, instead of one call per box.
  std::vector<std::pair<std::string, std::string>> params{{list.stem + "_Sel_All", all ? "1" : "0"}};
  for (int row = 1; row < list.table->rowCount(); ++row) {
    webui::WCheckBox* box = RowBox(list, row);
    box->setDisabled(all);
    if (list.icons_follow) list.table->elementAt(row, 0)->widget(0)->setDisabled(all);
    // Ticks are stored under "all" as well, so the selection beneath it outlasts the session.
    params.emplace_back(list.stem + "_Sel_" + RowKey(list, row), box->isChecked() ? "1" : "0");
  }
  User().save_params(params);
  Refresh();
}

// Ticked rows are collected even when "all" is set, so a reader of the result must look at
// read.all first.
qmk_report_list qmk_usage_stats2::ReadList(const ListPanel& list) {
  qmk_report_list read;
  read.all = AllBox(list)->isChecked();
  for (int row = 1; row < list.table->rowCount(); ++row)
    if (RowBox(list, row)->isChecked()) read.ticked.push_back(RowKey(list, row));
  return read;
}

// Gives the texts shown, not the keys, since the summary line is meant for people; ReadList gives
// the keys.
std::vector<std::string> qmk_usage_stats2::TickedLabels(const ListPanel& list) {
  std::vector<std::string> labels;
  for (int row = 1; row < list.table->rowCount(); ++row)
    if (RowBox(list, row)->isChecked()) labels.push_back(RowBox(list, row)->text());
  return labels;
}

// Takes a snapshot of the panels. PopulateDatabaseActivity keeps it for the later pages, so they
// use the same moment and the same ticks as the count.
qmk_report_filter qmk_usage_stats2::CurrentFilter() const {
  qmk_report_filter filter;
  // The cast holds only while the enum values follow the order of the buttons in PeriodPanel.
  filter.period = static_cast<qmk_report_period>(period_group->selectedButtonIndex());
  filter.now = NowLocalTm();
  filter.date_from = TmOf(date_from->date());
  filter.date_to = TmOf(date_to->date());
  filter.users = ReadList(users);
  filter.jobs = ReadList(jobs);
  filter.objtypes = ReadList(objtypes);
  filter.activities = ReadList(activity);
  return filter;
}
