/*
 * Runs the dashboard screen: a table of options with counters on the left and a content table on
 * the right. CreateAppView builds both empty and starts timer_init, whose handler fills the
 * options and opens the remembered one. A click on an option goes to a Populate method, several of
 * which hand the work to a panel object made for that call. handle_refresh_timer later rewrites
 * the counters in place. The marker and counter members point at widgets of the option table, so
 * they hold only until it is cleared. options_mutex covers building and destroying, progress_mutex
 * the progress update and the notes count.
 */
#include "qmk_dashboard_app.h"

#include "qmk_export_panel.h"
#include "qmk_help_panel.h"
#include "qmk_inprocess_panel.h"
#include "qmk_pending_notes.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_host_services.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/qmk_batch.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/users/varn_roles.h>
#include <webui/HtmlEscape.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMouseEvent.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WVBoxLayout.h>

#include <chrono>
#include <map>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

std::string ImageMarkup(const std::string& icon) { return "<h2><img src='" + icon + "'/></h2>"; }
std::string CounterMarkup(size_t count) { return "<h2>" + std::to_string(count) + "</h2>"; }

// The timer comes back stopped; only its interval is set.
std::unique_ptr<webui::WTimer> NewTimer(std::chrono::milliseconds interval) {
  auto timer = std::make_unique<webui::WTimer>();
  timer->setInterval(interval);
  return timer;
}

std::unique_ptr<webui::WTable> NewPanelTable(const std::string& name) {
  auto table = std::make_unique<webui::WTable>();
  table->setObjectName(name);
  table->setStyleClass("table table-hover table-condensed");
  return table;
}

std::unique_ptr<webui::WScrollArea> ScrollOf(std::unique_ptr<webui::WTable> table) {
  auto scroll = std::make_unique<webui::WScrollArea>();
  // Ownership of the table moves into the scroll area, so callers take their raw pointer to it
  // beforehand.
  scroll->setWidget(std::move(table));
  return scroll;
}

// The role names of the option list (varn_roles 3 to 6).
const std::string& RoleName(varn_roles role) {
  // Built once, on the first call, and shared by every screen. A role missing here makes at()
  // throw std::out_of_range, so an option row for a further role needs its entry.
  static const std::map<varn_roles, std::string> names = {
      {varn_role_preclass, varn_sys_rolname(varn_role_preclass)},
      {varn_role_postclass, varn_sys_rolname(varn_role_postclass)},
      {varn_role_index, varn_sys_rolname(varn_role_index)},
      {varn_role_template_cfg, varn_sys_rolname(varn_role_template_cfg)},
  };
  return names.at(role);
}

}  // namespace

// A counter of the option list with the member that shows it.
struct qmk_dashboard_app::Counter {
  std::string role, key;
  // A pointer to member lets one static table serve every screen; handle_refresh_timer applies it
  // to its own object.
  webui::WText* qmk_dashboard_app::*text;
};

qmk_dashboard_app::qmk_dashboard_app()
    : timer_init(NewTimer(std::chrono::milliseconds(500))),
      // 15 s unless the server's settings say otherwise.
      timer_refresh(NewTimer(qmk_host().settings.dashboard_refresh)),
      timer_progress(NewTimer(std::chrono::milliseconds(1000))),
      timer_search(NewTimer(std::chrono::milliseconds(250))) {
  // No timer is started here. Each handler stops its own timer, so a start gives one tick and a
  // repeated task has to start it again.
  timer_init->timeout().connect(bindSafe([this] { handle_timerInit(); }));
  timer_search->timeout().connect(bindSafe([this] { handle_search_timer(); }));
  timer_refresh->timeout().connect(bindSafe([this] { handle_refresh_timer(); }));
  timer_progress->timeout().connect(bindSafe([this] { handle_progress_timer(); }));
}

qmk_dashboard_app::~qmk_dashboard_app() {
  // Waits for a running handle_timerInit on another thread. The lock is released at the end of
  // this body, before the mutex itself is destroyed as a member.
  std::lock_guard<qmk_checked_mutex> lock(options_mutex);
  batch_list.clear();
  for (auto* timer : {&timer_init, &timer_refresh, &timer_progress, &timer_search}) {
    (*timer)->stop();
    timer->reset();
  }
}

qmk_app* qmk_dashboard_app::App() const { return qmk_app::instance(); }

std::string qmk_dashboard_app::Loc(const std::string& text) const {
  // Without an application there is no language to translate into, and the text comes back as it
  // is.
  qmk_app* app = App();
  return app ? qmk_loc(*app, text) : text;
}

int qmk_dashboard_app::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::CreateAppView");
  CreateAppViewAlternative(layout);
  return 1;
}

int qmk_dashboard_app::CreateAppViewAlternative(webui::WVBoxLayout* layout) {
  auto options = NewPanelTable("dashboard_options");
  // The raw pointers are taken before the tables move into their scroll areas; from then on the
  // layout owns them.
  option_table = options.get();
  auto content = NewPanelTable("dashboard_content");
  content_table = content.get();
  auto row = std::make_unique<webui::WHBoxLayout>();
  auto left = ScrollOf(std::move(options));
  left->setObjectName("dashboard_options_area");
  // The option side has a fixed width and no stretch, so extra window width goes to the content
  // side.
  left->setWidth(webui::WLength(550));
  row->addWidget(std::move(left), 0);
  auto right = ScrollOf(std::move(content));
  right->setObjectName("dashboard_content_area");
  row->addWidget(std::move(right), 1);
  auto column = std::make_unique<webui::WVBoxLayout>();
  // Stretched, so that both sides scroll inside the window instead of growing with their rows.
  column->addLayout(std::move(row), 1);
  layout->addLayout(std::move(column), 1);
  // The screen appears with empty tables first; the database queries for the options run in
  // handle_timerInit half a second later.
  timer_init->start();
  return 1;
}

void qmk_dashboard_app::handle_timerInit() {
  std::lock_guard<qmk_checked_mutex> lock(options_mutex);
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::handle_timerInit");
  timer_init->stop();
  qmk_app* app = App();
  // Without a signed-in user the tables stay empty, and with timer_init already stopped nothing
  // tries again.
  if (!app || !app->has_user() || !option_table) return;
  // Row numbers and markers of an earlier fill refer to rows that clear() removes; left in place,
  // ShowRowMarker would use deleted widgets.
  option_rows.clear();
  option_table->clear();
  selection_markers.clear();
  // The welcome row must come first because it is written to the fixed row 0, while the other rows
  // are appended at the end of the table.
  AddWelcomeRow();
  AddOptionRows();
  // Runs with options_mutex held, and the lock is not recursive: whatever the remembered option's
  // click reaches on this thread must not take it again.
  OpenRememberedOption();
  auto button = std::make_unique<webui::WPushButton>(Loc("Refrescar"));
  button->setObjectName("qmk_dashboard_refresh");
  button->setIcon("qmv/icons_o/24x24/refresh.png");
  button->setToolTip(Loc("Refrescar pizarra"));
  button->setStyleClass("pull-right");
  // The button gets a row of its own below the last option. That row is not in option_rows, so it
  // is never highlighted.
  refresh_button = option_table->elementAt(option_table->rowCount(), 3)->addWidget(std::move(button));
  refresh_button->clicked().connect(bindSafe([this] { handle_refresh_clicked(); }));
}

void qmk_dashboard_app::AddWelcomeRow() {
  option_rows["helpview"] = 0;
  row_helpview = 0;
  auto* icon = option_table->elementAt(0, 0)->addNew<webui::WText>(
      ImageMarkup(qmk_res_folder() + "icons_o/32x32/information.png"));
  icon->setStyleClass("centered");
  auto* marker = option_table->elementAt(0, 2)->addNew<webui::WText>(
      ImageMarkup(qmk_res_folder() + "icons_o/32x32/navigate_right.png"));
  marker->hide();
  marker_helpview = marker;
  selection_markers.push_back(marker);
  auto* label = option_table->elementAt(0, 3)->addNew<webui::WText>(
      "<h3>" + webui::escapeHtml(Loc("Bienvenido a Varnex")) + "</h3>");
  label->setObjectName("dashboard_option_helpview");
  label->setStyleClass("left");
  label->decorationStyle().setCursor(webui::Cursor::PointingHand);
  // The cell of column 1 has no counter but is made clickable like the others, so the whole row
  // reacts.
  for (int column = 0; column < 4; ++column) {
    webui::WTableCell* cell = option_table->elementAt(0, column);
    cell->decorationStyle().setCursor(webui::Cursor::PointingHand);
    cell->clicked().connect(bindSafe([this] { PopulateHelp(); }));
  }
}

void qmk_dashboard_app::AddOptionRows() {
  qmk_app& app = *App();
  std::vector<std::string> jobs, descriptions;
  // The create row depends on the jobs in which the user may create batches, and its counter shows
  // the number of those jobs, not of batches.
  qmv_user::get_user_job_list(app.client(), app.user(), varn_sys_rolname(varn_role_cancreatebatches), jobs,
                              descriptions);
  if (!jobs.empty()) AddCreateRow(static_cast<int>(jobs.size()));
  std::vector<qmk_batch_entry> items;
  const std::string icons = qmk_res_folder() + "icons_o/32x32/";
  qmv_user::get_batch_list_by_user_role(app.client(), app.user(), RoleName(varn_role_preclass), items);
  // The two classification rows are added only when they have batches, whereas the processing,
  // configuration, indexing and export rows are added even at zero. A refresh updates existing
  // counters and adds no row, so a newly needed row appears when the option list is built again.
  if (!items.empty())
    row_for_pre_class = AddRow(items, option_table, icons + "index.png", Loc("Lote(s) esperando clasificación"),
                               RoleName(varn_role_preclass), "for_pre_class");
  qmk_batch::get_for_process_batch_list(app.client(), app.user(), items);
  row_for_process = AddRow(items, option_table, icons + "hourglass.png", Loc("Lote(s) esperando procesado"),
                           RoleName(varn_role_preclass), "for_process");
  qmv_user::get_user_batch_in_process_list(app.client(), app.user(), items);
  row_in_process =
      AddRow(items, option_table, icons + "eye_scan.png", Loc("Lote(s) en proceso"), "inprocess", "in_process");
  qmv_user::get_batch_list_by_user_role(app.client(), app.user(), RoleName(varn_role_postclass), items);
  if (!items.empty())
    row_for_post_class = AddRow(items, option_table, icons + "index.png", Loc("Lote(s) esperando pos-clasificación"),
                                RoleName(varn_role_postclass), "for_post_class");
  if (app.user().IsEditor()) {
    // The notes row has no batch list; AddRow gets an empty one and counts the notes itself.
    items.clear();
    row_pending_notes = AddRow(items, option_table, icons + "note_pinned.png", Loc("Documento(s) con notas pendientes"),
                               "pending_notes", "pending_notes");
  }
  qmv_user::get_batch_list_by_user_role(app.client(), app.user(), RoleName(varn_role_template_cfg), items);
  row_for_config = AddRow(items, option_table, icons + "form.png", Loc("Lote(s) para configurar"),
                          RoleName(varn_role_template_cfg), "for_config");
  qmv_user::get_batch_list_by_user_role(app.client(), app.user(), RoleName(varn_role_index), items);
  row_for_correction = AddRow(items, option_table, icons + "keyboard.png", Loc("Lote(s) para indexar"),
                              RoleName(varn_role_index), "for_correction");
  qmv_user::get_user_batch_in_export_list(app.client(), app.user(), items);
  row_for_export = AddRow(items, option_table, icons + "box_software.png", Loc("Exportación de lote(s)"), "for_export",
                          "for_export");
}

void qmk_dashboard_app::AddCreateRow(int jobs) {
  std::vector<qmk_batch_entry> none;
  row_create = AddRow(none, option_table, qmk_res_folder() + "icons_o/32x32/box_into.png", Loc("Crear nuevos lotes"),
                      "", "create_batches");
  // AddRow has just written a zero from the empty list. Clearing the cell deletes that counter,
  // which is possible because KeepRow keeps no pointer to it for this key. With 3 jobs the new
  // counter shows 3.
  option_table->elementAt(row_create, 1)->clear();
  auto* counter = option_table->elementAt(row_create, 1)->addNew<webui::WText>(CounterMarkup(jobs));
  counter->setObjectName("dashboard_count_create_batches");
  counter->setStyleClass("centered");
  counter->decorationStyle().setCursor(webui::Cursor::PointingHand);
}

int qmk_dashboard_app::AddRow(std::vector<qmk_batch_entry>& items, webui::WTable* table, const std::string& icon,
                              const std::string& label, const std::string& role, const std::string& key) {
  // Read before the first elementAt, which adds the row. With the welcome row at 0 and the create
  // row at 1, the next option gets row 2.
  const int row = table->rowCount();
  table->elementAt(row, 0)->addNew<webui::WText>(ImageMarkup(icon))->setStyleClass("centered");
  auto* counter = table->elementAt(row, 1)->addNew<webui::WText>(CounterMarkup(items.size()));
  counter->setObjectName("dashboard_count_" + key);
  counter->setStyleClass("centered");
  auto* text = table->elementAt(row, 3)->addNew<webui::WText>("<h3>" + webui::escapeHtml(label) + "</h3>");
  text->setObjectName("dashboard_option_" + key);
  text->setStyleClass("left");
  // UpdateRowSelColor finds the row to highlight through this entry.
  option_rows[key] = row;
  auto* marker = table->elementAt(row, 2)->addNew<webui::WText>(
      ImageMarkup(qmk_res_folder() + "icons_o/32x32/navigate_right.png"));
  marker->hide();
  selection_markers.push_back(marker);
  KeepRow(row, role, key, marker, counter);
  // The list passed for this key is empty, so the zero written above is replaced by the real
  // count.
  if (key == "pending_notes") counter->setText(CounterMarkup(CountPendingNotes()));
  ConnectRow(row, role, key, icon);
  for (webui::WWidget* widget : {static_cast<webui::WWidget*>(counter), static_cast<webui::WWidget*>(text)})
    widget->decorationStyle().setCursor(webui::Cursor::PointingHand);
  // Gives the vector back empty, ready for the next query in AddOptionRows; the counter has
  // already taken its size.
  items.clear();
  return row;
}

// The marker and counter members chosen by key and role, in the order the option list
// tests them.
void qmk_dashboard_app::KeepRow(int /*row*/, const std::string& role, const std::string& key, webui::WText* marker,
                                webui::WText* counter) {
  // The keys of the processing rows are tested before the roles because "for_process" carries the
  // preclass role as well. Tested by role first, it would overwrite the marker and counter of
  // "for_pre_class".
  if (key == "create_batches") {
    marker_create = marker;
  } else if (key == "in_process" && role == "inprocess") {
    marker_in_process = marker;
    count_in_process = counter;
  } else if (key == "for_process") {
    marker_for_process = marker;
    count_for_process = counter;
  } else if (role == RoleName(varn_role_preclass)) {
    marker_for_pre_class = marker;
    count_for_pre_class = counter;
  } else if (role == RoleName(varn_role_postclass)) {
    marker_for_post_class = marker;
    count_for_post_class = counter;
  } else if (role == RoleName(varn_role_index)) {
    marker_for_correction = marker;
    count_for_correction = counter;
  } else if (role == RoleName(varn_role_template_cfg)) {
    marker_for_config = marker;
    count_for_config = counter;
  } else if (key == "for_export") {
    marker_for_export = marker;
    count_for_export = counter;
  } else if (key == "pending_notes") {
    marker_pending_notes = marker;
    count_pending_notes = counter;
  }
}

void qmk_dashboard_app::ConnectRow(int row, const std::string& role, const std::string& key, const std::string& icon) {
  // Every cell of the row gets the handler. The batch lists share the last branch, whose lambda
  // copies role, key and icon since the caller's strings are gone by the time of a click.
  for (int column = 0; column < 4; ++column) {
    webui::WTableCell* cell = option_table->elementAt(row, column);
    cell->decorationStyle().setCursor(webui::Cursor::PointingHand);
    if (key == "create_batches")
      cell->clicked().connect(bindSafe([this] { PopulateBatchesCreate(); }));
    else if (key == "in_process")
      cell->clicked().connect(bindSafe([this] { PopulateInProcess(); }));
    else if (key == "for_export")
      cell->clicked().connect(bindSafe([this] { PopulateExportBatches(); }));
    else if (key == "pending_notes")
      cell->clicked().connect(bindSafe([this] { PopulatePendingNotes(); }));
    else
      cell->clicked().connect(bindSafe([this, role, key, icon] { PopulateBatches(role, key, icon); }));
  }
}

void qmk_dashboard_app::OpenRememberedOption() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::OpenRememberedOption");
  std::string option;
  App()->user().get_param("dashboard_current_option", option, "");
  log.syslog("varn_qmv", __LINE__, 7, "qmk_dashboard_app::dashboard_current_option:" + option, 0);
  // A user with no stored option starts on the welcome page.
  if (option.empty()) return ClickRow(row_helpview);
  // The waiting list is not reopened as such: the batches in process are shown in its place.
  if (option == "for_process") {
    PopulateInProcess();
    return;
  }
  const std::map<std::string, int> rows = {
      {"create", row_create},
      {"for_pre_class", row_for_pre_class},
      {"for_post_class", row_for_post_class},
      {"for_config", row_for_config},
      {"for_correction", row_for_correction},
      {"for_export", row_for_export},
      {"pending_notes", row_pending_notes},
      {"for_typeconfig", row_for_typeconfig},
  };
  auto found = rows.find(option);
  // An option name that is not in the map opens nothing, and the content side stays empty.
  if (found != rows.end()) ClickRow(found->second);
}

void qmk_dashboard_app::ClickRow(int row) {
  // Row numbers outside the table are ignored, so a remembered option without a valid row does no
  // harm.
  if (row < 0 || row >= option_table->rowCount()) return;
  // Sends the click to the first cell, so the option opens through the very handler that a real
  // click would run.
  option_table->elementAt(row, 0)->clicked().emit(webui::WMouseEvent());
}

int qmk_dashboard_app::CountOf(const std::string& role, const std::string& key) {
  qmk_app& app = *App();
  std::vector<qmk_batch_entry> items;
  // The same queries as in AddOptionRows, so a refreshed counter agrees with a rebuilt list. The
  // role matters only in the last branch; the other counters pass an empty one.
  if (key == "for_process")
    qmk_batch::get_for_process_batch_list(app.client(), app.user(), items);
  else if (key == "in_process")
    qmv_user::get_user_batch_in_process_list(app.client(), app.user(), items);
  else if (key == "for_export")
    qmv_user::get_user_batch_in_export_list(app.client(), app.user(), items);
  else if (key == "pending_notes")
    return CountPendingNotes();
  else
    qmv_user::get_batch_list_by_user_role(app.client(), app.user(), role, items);
  return static_cast<int>(items.size());
}

void qmk_dashboard_app::handle_refresh_timer() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::handle_refresh_timer");
  // Stopped during the queries and started again at the end, so slow queries never pile up. At 15
  // s with 2 s of queries, updates come about 17 s apart. Without a user the timer stays stopped.
  timer_refresh->stop();
  qmk_app* app = App();
  if (!app || !app->has_user()) return;
  // The pointers in this table lead to the members KeepRow filled; a null one is passed over,
  // which also spares its query.
  static const Counter kCounters[] = {
      {"preclass", "for_pre_class", &qmk_dashboard_app::count_for_pre_class},
      {"", "for_process", &qmk_dashboard_app::count_for_process},
      {"", "in_process", &qmk_dashboard_app::count_in_process},
      {"postclass", "for_post_class", &qmk_dashboard_app::count_for_post_class},
      {"", "pending_notes", &qmk_dashboard_app::count_pending_notes},
      {"template_cfg", "for_config", &qmk_dashboard_app::count_for_config},
      {"index", "for_correction", &qmk_dashboard_app::count_for_correction},
      {"", "for_export", &qmk_dashboard_app::count_for_export},
  };
  for (const Counter& counter : kCounters)
    if (webui::WText* text = this->*counter.text) text->setText(CounterMarkup(CountOf(counter.role, counter.key)));
  timer_refresh->start();
}

// The click builds a new screen, which deletes this one: nothing of it runs afterwards.
void qmk_dashboard_app::RefreshBatchLists() {
  // With the button in place the whole screen is built anew, which can add or drop rows. Before
  // the option list exists only the counters are brought up to date.
  if (refresh_button) {
    refresh_button->clicked().emit(webui::WMouseEvent());
    return;
  }
  handle_refresh_timer();
}

void qmk_dashboard_app::handle_refresh_clicked() {
  timer_refresh->stop();
  // Held in a local because OpenCurrentApp replaces this screen; it stays the last statement so
  // that no member is used after it.
  qmk_app* app = App();
  if (!app) return;
  app->setInternalPath("/Dashboard", false);
  app->OpenCurrentApp("", "");
}

void qmk_dashboard_app::handle_search_timer() {
  timer_search->stop();
  // Lists the batches of the current option again, from the role, key and icon kept in the
  // current_option members.
  PopulateBatches(current_option_role, current_option_key, current_option_icon);
}

void qmk_dashboard_app::ShowRowMarker(webui::WText* marker) {
  // Compares pointers, so exactly the given marker shows; a null or unknown one hides them all.
  for (webui::WText* each : selection_markers) each->setHidden(each != marker);
}

int qmk_dashboard_app::UpdateRowSelColor(const std::string& option) {
  for (const auto& [key, row] : option_rows) {
    // Rows outside the table are passed over. An option that is not in option_rows takes the
    // highlight off every row.
    if (row < 0 || row >= option_table->rowCount()) continue;
    if (key == option)
      option_table->rowAt(row)->addStyleClass("success");
    else
      option_table->rowAt(row)->removeStyleClass("success");
  }
  return 1;
}

void qmk_dashboard_app::StartPanel(const std::string& option, webui::WText* marker) {
  UpdateRowSelColor(option);
  ShowRowMarker(marker);
  // The progress of the previous panel ends before its content is removed: with progress_items
  // empty, even a tick already on its way returns without an update.
  timer_progress->stop();
  progress_items.clear();
  content_table->clear();
}

// The panel objects here and below last for one call, so anything that must survive it, such as
// progress_items, is kept in this screen.
int qmk_dashboard_app::PopulateHelp() { return qmk_help_panel(*this).Populate(); }
int qmk_dashboard_app::VideoDialog(const std::string& file_name) { return qmk_help_panel::VideoDialog(file_name); }
int qmk_dashboard_app::PopulateInProcess() { return qmk_inprocess_panel(*this).Populate(); }
void qmk_dashboard_app::UpdateProgressItems() { qmk_inprocess_panel(*this).UpdateProgressItems(); }
int qmk_dashboard_app::PopulateExportBatches() { return qmk_export_panel(*this).Populate(); }
int qmk_dashboard_app::ViewExportReport(const std::string& batch_name, const std::string& job_key) {
  return qmk_export_panel(*this).ViewExportReport(batch_name, job_key);
}

void qmk_dashboard_app::handle_progress_timer() {
  timer_progress->stop();
  // With nothing in progress the timer stays stopped and the lock is not taken.
  if (progress_items.empty()) return;
  std::lock_guard<qmk_checked_mutex> lock(progress_mutex);
  // Called with progress_mutex held, so this path must not lead to CountPendingNotes, which takes
  // the same lock.
  UpdateProgressItems();
}

int qmk_dashboard_app::CountPendingNotes() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::CountPendingNotes");
  qmk_app* app = App();
  if (!app || !app->has_user()) return 0;
  // While the option list is built this is taken with options_mutex already held. Code needing
  // both locks has to take them in that order, or two threads could block each other.
  std::lock_guard<qmk_checked_mutex> lock(progress_mutex);
  const qmk_pending_notes::Filter filter = qmk_pending_notes::FilterOf(app->user());
  int count = 0;
  for (const char* table : {qmk_pending_notes::kTypeNotes, qmk_pending_notes::kDocumentNotes}) {
    // Each table is read in its own try, so a database error in one is reported and the other
    // still counts. If the first gives 4 notes and the second fails, the result is 4.
    try {
      for (const auto& row : qmk_pending_notes::Read(app->client(), table, app->user().id()))
        if (filter.Accepts(row)) ++count;
    } catch (const std::exception& error) {
      app->ReportDbError("qmk_dashboard_app::CountPendingNotes", table, error.what());
    }
  }
  return count;
}
