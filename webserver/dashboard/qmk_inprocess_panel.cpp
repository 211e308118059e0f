/*
 * Lists the batches being processed and keeps a small live table under each. Populate stops the
 * refresh timer, draws the rows and has AddBatch store one progress record per batch in the
 * dashboard's progress_items. UpdateProgressItems then passes each record to Refresh, which reads
 * the batch's latest events, rebuilds the event rows and sets the bars, and it starts the progress
 * timer for the next pass. The records and the widgets they point at are shared with the dashboard
 * and guarded by its progress_mutex.
 */
#include "qmk_inprocess_panel.h"

#include "qmk_batch_row_text.h"
#include "qmk_dashboard_app.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>

#include <core/db/DbDialect.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WLabel.h>
#include <webui/WProgressBar.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Rows 0 to 40 of the list are shown.
constexpr size_t kShownBatches = 41;
// Rows 0 and 1 hold the bars and survive every refresh; event rows begin at index 2.
constexpr int kBarRows = 2;
// Serves both as the limit of the query and as the cap on event rows in the table.
constexpr int kEventRows = 5;

// A missing date gives an empty text. A date such as "2026/12/21 11:00:05" takes 19 characters and
// the terminator, well within the buffer.
std::string EventTime(const std::optional<std::tm>& date) {
  if (!date) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &*date);
  return text;
}

void SetBar(webui::WProgressBar* bar, int minimum, int maximum, int value) {
  bar->setRange(minimum, maximum);
  bar->setValue(value);
}

}  // namespace

int qmk_inprocess_panel::Populate() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::PopulateInProcess");
  qmk_app* app = dashboard_.App();
  if (!app || !app->has_user()) return 0;
  // Saved before the table is checked, so the panel is remembered as the current option even when
  // it cannot be drawn.
  app->user().save_param("dashboard_current_option", "for_process");
  if (!dashboard_.content_table) return 0;
  std::lock_guard<qmk_checked_mutex> lock(dashboard_.progress_mutex);
  // Stopped only after the early returns, so none of them leaves the timer off; it starts again
  // once the rows are complete.
  dashboard_.timer_refresh->stop();
  dashboard_.StartPanel("in_process", dashboard_.marker_in_process);
  std::vector<qmk_batch_entry> entries;
  qmv_user::get_user_batch_in_process_list(app->client(), app->user(), entries);
  // With 60 entries, the first 41 fill rows 0 to 40 and the rest are left out.
  const size_t shown = std::min(entries.size(), kShownBatches);
  for (size_t i = 0; i < shown; ++i) AddBatch(static_cast<int>(i), entries[i]);
  // Fills the new tables at once instead of after the first second. The mutex it requires is
  // already held here.
  UpdateProgressItems();
  entries.clear();
  dashboard_.timer_refresh->start();
  return 1;
}

// Adds the batch's texts and its progress table, then records where the widgets are. The widgets
// belong to the content table, so the record may be used only as long as that table keeps them.
void qmk_inprocess_panel::AddBatch(int row, const qmk_batch_entry& entry) {
  qmk_app& app = *dashboard_.App();
  webui::WTable* content = dashboard_.content_table;
  content->elementAt(row, 0)
      ->addNew<webui::WText>("<h2><img src='" + qmk_res_folder() + "icons_o/32x32/eye_scan.png'/></h2>")
      ->setStyleClass("centered");
  const qmk_batch_row_text texts(entry, app.user().get_username(),
                                 qmk_batch_row_text::DateText(app.client(), entry.time_stamp),
                                 [this](const std::string& text) { return dashboard_.Loc(text); });
  webui::WTableCell* cell = content->elementAt(row, 1);
  cell->addNew<webui::WText>(texts.InProcessText())->setObjectName("dashboard_inprocess_text");
  auto* table = cell->addNew<webui::WTable>();
  table->setObjectName("dashboard_progress");
  table->setStyleClass("table table-bordered table-hover table-condensed");
  table->setHeaderCount(kBarRows);
  qmk_progress_item record;
  record.table = table;
  record.job_id = entry.job_id;
  record.batch_id = entry.batch_id;
  record.label_operations =
      table->elementAt(0, 0)->addNew<webui::WLabel>(dashboard_.Loc("Operaciones"), webui::TextFormat::Plain);
  record.label_operations->setObjectName("dashboard_progress_operations_label");
  record.bar_operations = table->elementAt(0, 1)->addNew<webui::WProgressBar>();
  record.bar_operations->setObjectName("dashboard_progress_operations");
  record.label_elements =
      table->elementAt(1, 0)->addNew<webui::WLabel>(dashboard_.Loc("Elementos"), webui::TextFormat::Plain);
  record.label_elements->setObjectName("dashboard_progress_elements_label");
  record.bar_elements = table->elementAt(1, 1)->addNew<webui::WProgressBar>();
  record.bar_elements->setObjectName("dashboard_progress_elements");
  // Stored last, as a copy, when the pointers and both ids that Refresh needs are set.
  dashboard_.progress_items.push_back(record);
}

// The timer is started even when there is no user and nothing was refreshed, so the passes go on.
// Starting it after the loop keeps the time a pass takes out of the waiting time.
void qmk_inprocess_panel::UpdateProgressItems() {
  qmk_app* app = dashboard_.App();
  if (app && app->has_user())
    for (qmk_progress_item& record : dashboard_.progress_items) Refresh(*app, record);
  dashboard_.timer_progress->start();
}

// The five latest events, newest first, each put right below the bars: they end oldest on
// top. Each pass replaces the last one's rows, so an event is shown once however often it is
// read, and the bars show the newest event that has counts (where the batch is now). A
// database error ends this batch's refresh only.
void qmk_inprocess_panel::Refresh(qmk_app& app, qmk_progress_item& record) {
  try {
    qmk_recordset rs(app.client());
    rs.add_param_id("id_job", record.job_id);
    rs.add_param_id("batch_id", record.batch_id);
    const std::string sql =
        "SELECT id, item, description, operdate, server FROM qmv_process_monitor WHERE job_id = :id_job AND "
        "batch_id = :batch_id ORDER BY operdate DESC, id DESC " +
        app.client().db().dialect().Limit(kEventRows);
    // Turned into an exception so that a failed query reaches the same handler as other errors.
    if (!rs.do_select(sql)) throw std::runtime_error(rs.last_error());
    qmk_db db(app.client());
    // Cleared only after the query has succeeded, so a failed one leaves the previous events on
    // show.
    ClearEventRows(record);
    int read = 0;
    bool counted = false;
    for (; !rs.is_eof(); rs.move_next(), ++read) {
      const std::string id = db.rs_get_fieldvalue(rs, "id", "");
      const std::string item = db.rs_get_fieldvalue(rs, "item", "");
      const std::string description = db.rs_get_fieldvalue(rs, "description", "");
      // Once counts are found, older items are no longer parsed. If the newest item has no counts
      // and the next is "3-10;25-100", the bars show the latter.
      const auto counts = counted ? std::nullopt : qmk_progress_item::ParseItem(item);
      if (counts) ShowCounts(record, *counts);
      counted = counted || counts.has_value();
      AddEventRow(record, EventTime(db.rs_get_fieldvalue_date(rs, "operdate")), id + " " + description);
    }
    // With no events at all the bars are drawn full. Events without counts leave the bars as they
    // were.
    if (record.table->rowCount() <= kBarRows || read == 0) FillBars(record);
  } catch (const std::exception& error) {
    // Caught for each record, so the loop in UpdateProgressItems goes on with the next batch.
    app.ReportDbError("qmk_dashboard_app::UpdateProgressItems", "qmv_process_monitor", error.what());
  }
}

void qmk_inprocess_panel::ShowCounts(qmk_progress_item& record, const qmk_progress_item::Counts& counts) {
  // The label repeats the event's own text, for example "Operaciones - 3-10".
  record.label_operations->setText(dashboard_.Loc("Operaciones") + " - " + counts.operations.text);
  record.label_elements->setText(dashboard_.Loc("Elementos") + " - " + counts.elements.text);
  // A bar shows done of total: 3-10 fills 30 %.
  SetBar(record.bar_operations, 0, counts.operations.total, counts.operations.done);
  // For "25-100" the range is 0 to 100 and the value 25.
  SetBar(record.bar_elements, 0, counts.elements.total, counts.elements.done);
}

// Removes from the bottom up until only the two bar rows are left, so a table without events is
// untouched.
void qmk_inprocess_panel::ClearEventRows(qmk_progress_item& record) {
  while (record.table->rowCount() > kBarRows) record.table->removeRow(record.table->rowCount() - 1);
}

void qmk_inprocess_panel::AddEventRow(qmk_progress_item& record, const std::string& time, const std::string& text) {
  webui::WTable* table = record.table;
  table->insertRow(kBarRows)->setStyleClass("info");
  // Plain format shows any markup in the stored text as characters.
  table->elementAt(kBarRows, 0)->addNew<webui::WText>(time, webui::TextFormat::Plain);
  table->elementAt(kBarRows, 1)->addNew<webui::WText>(text, webui::TextFormat::Plain)->setObjectName("dashboard_event");
  // After ClearEventRows and at most five reads the table has 2 + 5 = 7 rows, so this cap acts
  // only if rows are added without clearing first.
  if (table->rowCount() > kBarRows + kEventRows) table->removeRow(table->rowCount() - 1);
}

// A full bar: the kit draws an empty range as empty, so the range is 0 to 1.
void qmk_inprocess_panel::FillBars(qmk_progress_item& record) {
  SetBar(record.bar_operations, 0, 1, 1);
  SetBar(record.bar_elements, 0, 1, 1);
}
