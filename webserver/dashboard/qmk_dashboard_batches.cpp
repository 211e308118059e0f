// The dashboard's batch lists: the batches waiting for the user in a role or for the
// processing server, 40 rows a page, filtered by the search box; a locked batch is red and
// cannot be opened, and offers a request to the live session that holds it.
#include "qmk_batch_row_text.h"
#include "qmk_dashboard_app.h"
#include "qmk_dlg_batchpreview.h"
#include "qmk_dlg_batchstats.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_open_batch.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/db/qmk_db.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WAnchor.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WKeyEvent.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WProgressBar.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>

#include <algorithm>
#include <cctype>

namespace {

// Fills the content table with one batch list and opens the batch the user picks. PopulateBatches
// fetches the entries into batch_list and keeps the option, icon, open path and mode in members.
// AddBatchRows then draws from that list page by page, with entries_walked telling the next page
// where to go on. A click on a row that is not locked passes through OpenAction to OpenItem, which
// fills the session's fields before it asks the session for the target screen.
constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kPageRows = 40;

// Open path and mode of each option.
struct OptionTarget {
  const char* path;
  const char* mode;
};

OptionTarget TargetOf(const std::string& option) {
  if (option == "for_pre_class") return {"/preclass_batch", ""};
  if (option == "for_post_class") return {"/posclass_batch", ""};
  if (option == "for_config") return {"/IndexView", "template_config"};
  if (option == "for_correction") return {"/IndexView", "data_entry"};
  return {"", ""};
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Only the batch name is searched. It is lowered here but the filter is not, so `filter` must
// already be in lower case, as Handle_SearchBoxEdited stores it: "fac" finds "FACTURAS 01", "Fac"
// would find nothing.
bool Matches(const std::string& filter, const qmk_batch_entry& entry) {
  return filter.empty() || Lower(entry.batch_name).find(filter) != std::string::npos;
}

}  // namespace

int qmk_dashboard_app::PopulateBatches(const std::string& role, const std::string& option, const std::string& icon) {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::PopulateBatches");
  log.syslog("varn_qmv", __LINE__, 7, "role:" + role + " option:" + option + " icon:" + icon, 0);
  qmk_app* app = App();
  if (!app || !app->has_user()) return 0;
  app->user().save_param("dashboard_current_option", option);
  if (!content_table) return 0;
  // Stopped only after both early returns, so those leave the counter refresh as it was; from here
  // the one return left comes after start().
  timer_refresh->stop();
  const OptionTarget target = TargetOf(option);
  const std::map<std::string, webui::WText*> markers = {{"for_pre_class", marker_for_pre_class},
                                                        {"for_post_class", marker_for_post_class},
                                                        {"for_process", marker_for_process},
                                                        {"for_config", marker_for_config},
                                                        {"for_correction", marker_for_correction}};
  auto marker = markers.find(option);
  std::lock_guard<qmk_checked_mutex> lock(progress_mutex);
  StartPanel(option, marker == markers.end() ? nullptr : marker->second);
  current_last_opened = app->user().get_param_value("lastopenedbatch", "");
  batch_list.clear();
  if (option == "for_process")
    qmk_batch::get_for_process_batch_list(app->client(), app->user(), batch_list);
  else
    qmv_user::get_batch_list_by_user_role(app->client(), app->user(), role, batch_list);

  // Row 0 holds the search bar, which is why the batch rows start at 1.
  auto* bar = content_table->elementAt(0, 1)->addNew<webui::WToolBar>();
  bar->setInline(false);
  bar->setMargin(webui::WLength(2), webui::Side::Bottom);
  auto box = std::make_unique<webui::WLineEdit>();
  box->setObjectName("dashboard_search");
  box->setPlaceholderText(Loc("Escriba filtro..."));
  // The box is made anew on each fill, so the filter in use is put back into it. It shows in lower
  // case, the form in which search_text is stored.
  if (!search_text.empty()) box->setText(search_text);
  box->setWidth(webui::WLength(220));
  search_box = bar->addWidget(std::move(box));
  search_box->keyWentUp().connect(bindSafe([this](const webui::WKeyEvent&) { Handle_SearchBoxEdited(); }));

  // Kept for the pages added later: handle_add_morebatches_rows gets no arguments and AddBatchRows
  // reads these members. entries_walked must be back at 0 before the first page, or the new list
  // would be entered at the old position.
  current_option_role = role;
  current_option_key = option;
  current_option_icon = icon;
  current_open_path = target.path;
  current_open_mode = target.mode;
  entries_walked = 0;
  AddBatchRows(1);
  timer_refresh->start();
  return 1;
}

// Walks on from the last entry walked, adding rows from `first_row`, until a page is full
// (then the "more" link follows) or the list ends. How many rows were added.
int qmk_dashboard_app::AddBatchRows(int first_row) {
  int row = first_row;
  // entries_walked moves on for filtered-out entries too, `row` only for drawn ones. With 100
  // entries and no filter the first call fills rows 1 to 40 and puts the link in row 41; the
  // second starts at row 41 with batch_list[40], and the third adds the last 20 rows and no link.
  while (row - first_row < kPageRows && entries_walked < static_cast<int>(batch_list.size())) {
    const qmk_batch_entry& entry = batch_list[entries_walked++];
    if (!Matches(search_text, entry)) continue;
    add_to_batches_row(row++, entry, current_option_key, current_option_icon, current_last_opened, current_open_path,
                       current_open_mode);
  }
  if (row - first_row == kPageRows) AddMoreLink(row);
  return row - first_row;
}

void qmk_dashboard_app::AddMoreLink(int row) {
  std::string shown = Loc("Ver más... (Visualizando %d/%d)");
  // The two %d are filled from left to right, each search finding the first one left: entries
  // walked, then the list size. When a filter skips 35 entries on the way to 40 rows, a list of
  // 100 shows 75/100. A translation without %d is left as it is.
  for (int value : {entries_walked, static_cast<int>(batch_list.size())}) {
    const size_t at = shown.find("%d");
    if (at != std::string::npos) shown.replace(at, 2, std::to_string(value));
  }
  auto* link = content_table->elementAt(row, 1)->addNew<webui::WAnchor>(webui::WLink("#"), "<h4>" + shown + "</h4>");
  link->setObjectName("dashboard_more");
  link->clicked().connect(bindSafe([this] { handle_add_morebatches_rows(); }));
}

void qmk_dashboard_app::handle_add_morebatches_rows() {
  if (!content_table || content_table->rowCount() == 0) return;
  // The last row is the link just clicked. Without it rowCount() is the first free row: with rows
  // 0 to 41 present, row 41 goes and the new batches start at 41.
  content_table->removeRow(content_table->rowCount() - 1);
  AddBatchRows(content_table->rowCount());
}

void qmk_dashboard_app::Handle_SearchBoxEdited() {
  if (!search_box) return;
  const std::string text = Lower(search_box->text());
  if (text == search_text) return;
  search_text = text;
  // Stopping first makes each edit begin the wait again, so quick typing leads to one search after
  // the last key instead of one per key.
  timer_search->stop();
  timer_search->start();
}

void qmk_dashboard_app::add_to_batches_row(int row, const qmk_batch_entry& entry, const std::string& option,
                                           const std::string& icon, const std::string& last_opened,
                                           const std::string& open_path, const std::string& open_mode) {
  qmk_app& app = *App();
  const qmk_batch_row_text texts(entry, app.user().get_username(),
                                 qmk_batch_row_text::DateText(app.client(), entry.time_stamp),
                                 [this](const std::string& text) { return Loc(text); });
  bool complete = false;
  const std::string description = texts.Description(option, complete);
  webui::WTableCell* icon_cell = content_table->elementAt(row, 0);
  webui::WTableCell* text_cell = content_table->elementAt(row, 1);
  if (C_Varnex_Batch::IsLockedFS(app.client(), entry.JobKey(), entry.batch_name)) {
    AddLockedTitle(row, entry);
    text_cell->addNew<webui::WText>(description);
  } else {
    AddOpenTitle(row, entry, option, icon, open_path, open_mode);
    // Same form as OpenItem saves in "lastopenedbatch": job key, backslash, batch name. The two
    // must change together or the row is no longer recognised.
    if (entry.JobKey() + "\\" + entry.batch_name == last_opened) content_table->rowAt(row)->addStyleClass("info");
    text_cell->addNew<webui::WText>(description);
    if (option == "for_config" || option == "for_correction") {
      AddRowLinks(text_cell, entry);
      auto* bar = text_cell->addNew<webui::WProgressBar>();
      bar->setRange(0, entry.documents);
      // The bar shows work done while the entry counts work left: 10 documents with 3 still in
      // toconfig give 7 of 10.
      bar->setValue(entry.documents - (option == "for_config" ? entry.toconfig : texts.Manual()));
    }
    if (complete) {
      icon_cell->addStyleClass("success");
      text_cell->addStyleClass("success");
    }
  }
  icon_cell->addStyleClass("centered");
}

// The title of a locked batch opens nothing (no action is bound to it); a live session that
// holds the batch can be asked for it.
void qmk_dashboard_app::AddLockedTitle(int row, const qmk_batch_entry& entry) {
  qmk_app& app = *App();
  const qmk_batch_row_text texts(entry, "", "", [](const std::string& text) { return text; });
  webui::WTableCell* icon_cell = content_table->elementAt(row, 0);
  webui::WTableCell* text_cell = content_table->elementAt(row, 1);
  icon_cell->addNew<webui::WText>("<h2><img src='" + qmk_res_folder() + "icons_o/32x32/lock.png'/></h2>");
  // No target either: following it would change the page's path.
  auto* title = text_cell->addNew<webui::WAnchor>(webui::WLink(), texts.Title());
  title->setObjectName("dashboard_batch_title");
  title->disable();
  for (webui::WTableCell* cell : {icon_cell, text_cell}) {
    cell->setToolTip(Loc("Lote bloqueado por otro usuario o proceso"));
    cell->addStyleClass("danger");
  }
  const std::string key = entry.JobKey() + "\\" + entry.batch_name;
  std::string session_id, user_name;
  // False means no live session is known to hold the batch; the row then stays red without a
  // request button.
  if (!app.batch_locked_by_user(key, session_id, user_name)) return;
  auto* request = text_cell->addNew<webui::WPushButton>(qmk_fill_text(Loc("Solicitar lote a %s"), {user_name}));
  request->setObjectName("dashboard_batch_request");
  request->setIcon("qmv/icons_o/16x16/box_surprise.png");
  // Everything is captured by value, since the locals and `entry` may be gone by the time of the
  // click; the session is looked up then too.
  request->clicked().connect(bindSafe([session_id, user_name, key] {
    if (qmk_app* session = qmk_app::instance()) session->RequestBatch(session_id, user_name, key, 1);
  }));
}

// The preview and statistics links of a row of the configuration and indexing lists.
void qmk_dashboard_app::AddRowLinks(webui::WTableCell* cell, const qmk_batch_entry& entry) {
  const auto link_markup = [this](const std::string& icon, const std::string& text) {
    return "<img src='qmv/icons_o/16x16/" + icon + "'/>&nbsp;" + webui::escapeHtml(Loc(text)) + "&nbsp;";
  };
  auto* preview = cell->addNew<webui::WAnchor>(webui::WLink("#"), link_markup("table.png", "Previsualizar lote"));
  preview->setObjectName("dashboard_batch_preview");
  // Name and job key are copied because `entry` refers into batch_list, which the next
  // PopulateBatches clears.
  preview->clicked().connect(
      bindSafe([this, name = entry.batch_name, job_key = entry.JobKey()] { handle_ViewBatchPreview(name, job_key); }));
  auto* stats = cell->addNew<webui::WAnchor>(webui::WLink("#"), link_markup("chart_pie.png", "Estado"));
  stats->setObjectName("dashboard_batch_stats");
  stats->clicked().connect(bindSafe([this, id = entry.batch_id] { handle_ViewBatchStats(id); }));
}

void qmk_dashboard_app::handle_ViewBatchPreview(const std::string& batch_name, const std::string& job_key) {
  qmk_dlg_batchpreview dialog(Loc("Previsualizar lote"));
  dialog.ShowDialog(job_key, batch_name);
}

void qmk_dashboard_app::handle_ViewBatchStats(const std::string& batch_id) {
  qmk_dlg_batchstats dialog(Loc("Estado de los documentos del lote"));
  dialog.ShowDialog(batch_id);
}

void qmk_dashboard_app::AddOpenTitle(int row, const qmk_batch_entry& entry, const std::string& option,
                                     const std::string& icon, const std::string& open_path,
                                     const std::string& open_mode) {
  const qmk_batch_row_text texts(entry, "", "", [](const std::string& text) { return text; });
  auto open = bindSafe([this, option, name = entry.batch_name, job_key = entry.JobKey(), open_mode, open_path] {
    OpenAction(option, name, job_key, open_mode, open_path);
  });
  auto* title = content_table->elementAt(row, 1)->addNew<webui::WAnchor>(webui::WLink("#"), texts.Title());
  title->setObjectName("dashboard_batch_title");
  title->clicked().connect(open);
  auto* picture = content_table->elementAt(row, 0)->addNew<webui::WText>("<h2><img src='" + icon + "'/></h2>");
  picture->decorationStyle().setCursor(webui::Cursor::PointingHand);
  picture->clicked().connect(open);
}

void qmk_dashboard_app::OpenAction(const std::string& option, const std::string& batch_name, const std::string& job_key,
                                   const std::string& open_mode, const std::string& open_path) {
  qmk_app* app = App();
  if (!app) return;
  // The right is checked at the click, not when the row is drawn: a user who is no editor can
  // still see the configuration list but gets this message instead of the batch.
  if (option == "for_config" && !app->user().IsEditor()) {
    webui::WMessageBox::show(Loc("Atención"),
                             webui::escapeHtml(Loc("Su usuario no tiene permisos para configurar el lote")),
                             webui::StandardButton::Ok);
    return;
  }
  app->doctype_review.clear();
  OpenItem(batch_name, job_key, open_mode, open_path);
}

void qmk_dashboard_app::OpenItem(const std::string& batch_name, const std::string& job_key,
                                 const std::string& open_mode, const std::string& open_path) {
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  C_Varnex_Job job(app->client(), 0);
  // A job that cannot be loaded ends the call before any of the session fields below is set.
  if (!job.Load(job_key, "", 1, 0)) return;
  const std::string open_key = job.Name + "@" + job.GetGuid() + "\\" + batch_name;
  app->open_batch = qmk_open_batch::Locate(open_key, app->client());
  app->batch_job_text = job.Name + "@" + job.GetGuid();
  app->workspace_mode = open_mode;
  app->return_path = "/Dashboard";
  // Built from job_key as it was passed in, not from the loaded job's name and GUID as open_key
  // is, because add_to_batches_row compares it with entry.JobKey().
  app->user().save_param("lastopenedbatch", job_key + "\\" + batch_name);
  app->setInternalPath(open_path, false);
  // Comes last so that the new screen finds the fields and the path already set; it replaces the
  // screen whose click led here.
  app->OpenCurrentApp("", "");
}
