/*
 * Fills one table view with either a paged activity log or a job's document counts. Populate and
 * the two counter fills set mode_, have ResetModel clear the model and set new headings, then
 * append the rows of a query. A scroll event leads through table_scrolled and AddOnePage back to
 * ReadPage, which continues from the position kept in paging_. The read methods throw on a failed
 * query and Guarded reports it, so the public fills still return 1. ResetModel skips widths and
 * alignment while there is no view, so CreateView should come before the first fill.
 */
#include "varn_UsrActivity_Table.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/db/DbDialect.h>
#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>
#include <webui/WApplication.h>
#include <webui/WScrollEvent.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <cstdio>
#include <iostream>

namespace {

constexpr int kRowHeight = 26;
// The order is shared with the cells pushed in ReadPage and with the column numbers 3 and 4 used
// in ResetModel; a change here has to be made in all three places.
constexpr const char* kActivityHeaders[] = {"Usuario",  "Fecha/Hora",  "Actividad", "Descripción",
                                            "Segundos", "to_obj_type", "to_obj_id"};
constexpr int kActivityColumns = static_cast<int>(std::size(kActivityHeaders));
constexpr const char* kJobHeaders[] = {"Estado", "Elementos"};
// Runs parallel to kJobHeaders: field c fills column c. FillCounters passes the length as the
// literal 2.
constexpr const char* kJobFields[] = {"doc_status", "NumItems"};
constexpr const char* kBatchHeaders[] = {"Lote", "Estado", "Elementos"};
// Runs parallel to kBatchHeaders, with the length passed as the literal 3 in FillCounters.
constexpr const char* kBatchFields[] = {"batch_name", "doc_status", "items"};
constexpr const char* kInformationIcon = "qmv/icons_o/24x24/information.png";

}  // namespace

const char* varn_UsrActivity_Table::KindIcon(int code) {
  switch (code) {
    case 2:
      return "qmv/icons/24x24/warning.png";
    case 3:
      return "qmv/icons_o/24x24/error.png";
    case 4:
      return "qmv/icons/24x24/debug_information.png";
    case 5:
      return "qmv/icons/24x24/gear_information.png";
    case 6:
      return "qmv/icons_o/24x24/document_attachment.png";
    default:
      return kInformationIcon;
  }
}

namespace {

// Empty, non-numeric and out-of-range text gives the fallback, while stoi accepts a leading
// number, so "5x" gives 5. ReadPage passes 1 as fallback, which KindIcon answers with the
// information icon.
int NumberOr(const std::string& text, int fallback) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return fallback;
  }
}

// "12.5" becomes "12.50"; empty or unreadable text leaves the value at 0 and becomes "0.00", so
// one odd record does not stop the page.
std::string FormatSeconds(const std::string& text) {
  double seconds = 0;
  try {
    seconds = text.empty() ? 0 : std::stod(text);
  } catch (const std::exception&) {
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.02f", seconds);
  return buffer;
}

std::string FormatDate(const std::optional<std::tm>& date) {
  if (!date) return "";
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &*date);
  return buffer;
}

std::unique_ptr<webui::WStandardItem> Cell(const std::string& text) {
  return std::make_unique<webui::WStandardItem>(text);
}

// Runs `fill`, reporting a database error under the operation's name; the rows read stay.
template <typename Fill>
void Guarded(const char* operation, const char* source, Fill fill) {
  try {
    fill();
  } catch (const std::exception& error) {
    // Without an application instance the message goes to the standard error stream, so a table
    // that got its client through set_client still leaves a trace.
    if (qmk_app* app = qmk_app::instance())
      app->ReportDbError(operation, source, error.what());
    else
      std::cerr << operation << ": " << error.what() << std::endl;
  }
}

}  // namespace

// The model exists from the start, so a fill can run and be read back before any view is created.
varn_UsrActivity_Table::varn_UsrActivity_Table() : model(std::make_shared<webui::WStandardItemModel>()) {}

varn_UsrActivity_Table::~varn_UsrActivity_Table() = default;

// A client given through set_client wins over the session's. It is a plain pointer that is not
// owned here, so it must stay alive while the table reads. With neither client the result is null,
// and the read methods return without adding rows.
varn_client* varn_UsrActivity_Table::Client() const {
  if (client_) return client_;
  qmk_app* app = qmk_app::instance();
  return app ? &app->client() : nullptr;
}

std::unique_ptr<webui::WTableView> varn_UsrActivity_Table::CreateView() {
  auto table = std::make_unique<webui::WTableView>();
  // Ownership goes to the caller with the return value; this pointer is usable only as long as the
  // caller keeps the widget.
  view = table.get();
  view->setObjectName("activity_table");
  view->setWidth(webui::WLength(400));
  view->setAlternatingRowColors(true);
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setDragEnabled(false);
  view->setModel(model);
  view->scrolled().connect([this](const webui::WScrollEvent& event) { table_scrolled(event); });
  return table;
}

// Needs mode_ set beforehand, because the alignment below is chosen by it.
void varn_UsrActivity_Table::ResetModel(const char* const* headers, int count) {
  model->clear();
  // clear() takes the columns away too, so they are inserted again before their headings can be
  // set.
  model->insertColumns(0, count);
  for (int c = 0; c < count; ++c) model->setHeaderData(c, webui::Orientation::Horizontal, qmk_loc_current(headers[c]));
  if (!view) return;
  view->setModel(model);
  view->setRowHeight(kRowHeight);
  view->setAlternatingRowColors(true);
  // The last column is right-aligned in every mode but the activity's, whose seconds are.
  for (int c = 0; c < count; ++c) view->setColumnAlignment(c, webui::AlignmentFlag::Left);
  if (mode_ == Mode::Activity) {
    // Column 4 is "Segundos" and column 3 the long "Descripción".
    view->setColumnAlignment(4, webui::AlignmentFlag::Right);
    view->setColumnWidth(3, webui::WLength(500));
  } else {
    // The last column is "Elementos" in both counter modes: column 1 by job, column 2 by batch.
    view->setColumnAlignment(count - 1, webui::AlignmentFlag::Right);
  }
}

int varn_UsrActivity_Table::Populate(const std::string& user_id, const std::string& object_id,
                                     const std::string& filter) {
  mode_ = Mode::Activity;
  const qmk_progress_scope progress(qmk_app::instance(), "Progress", "Loading activity");
  ResetModel(kActivityHeaders, kActivityColumns);
  // A fresh Paging has no last_date, so the first page starts at the newest row; a position left
  // from the former selection would hide the rows above it.
  paging_ = Paging{};
  // The column name is pasted into the SQL text, so it must stay one of these two literals; the id
  // itself is bound as a parameter. If both ids are given, the user id decides and the object id
  // is ignored.
  paging_.column = user_id.empty() ? "to_obj_id" : "id_usr";
  paging_.id = user_id.empty() ? object_id : user_id;
  paging_.filter = filter;
  paging_.more = true;
  Guarded("varn_UsrActivity_Table::Populate", "qmv_user_activity_view", [this] { ReadPage(); });
  return 1;
}

bool varn_UsrActivity_Table::AddOnePage() {
  // The counters are read whole by their fill, so there is nothing to append in these modes.
  if (mode_ == Mode::JobCounters || mode_ == Mode::BatchCounters) return true;
  if (mode_ != Mode::Activity || !paging_.more) return false;
  Guarded("varn_UsrActivity_Table::AddOnePage", "qmv_user_activity_view", [this] { ReadPage(); });
  return paging_.more;
}

// One page after the last row read, newest first, by date and then by the record's id, so
// that records of one second are neither repeated nor skipped. One row more than a page
// tells whether another page follows.
void varn_UsrActivity_Table::ReadPage() {
  varn_client* client = Client();
  if (!client) return;
  DbLease lease = client->db();
  // Taken before the lease is moved into the recordset, after which the lease can no longer be
  // asked.
  const DbDialect dialect = lease.dialect();
  qmk_recordset query(std::move(lease));
  std::string sql =
      "SELECT id, name, logdate, activity, Description, code, seconds, to_obj_type, to_obj_id "
      "FROM qmv_user_activity_view WHERE " +
      paging_.column + " = :selected";
  query.add_param_id("selected", paging_.id);
  if (!paging_.filter.empty()) {
    // The same pattern is bound under two names, one for each placeholder.
    sql += " AND (" + dialect.ILike("activity", ":filter1") + " OR " + dialect.ILike("Description", ":filter2") + ")";
    query.add_param("filter1", DbDialect::LikeContains(paging_.filter));
    query.add_param("filter2", DbDialect::LikeContains(paging_.filter));
  }
  // Example: if the last row shown has 10:00:00 and id 57, the next page begins at the same second
  // with id 56 or lower, or else at an earlier second.
  if (paging_.last_date) {
    // A row-value comparison, which both engines answer from the (user or object, date, id) index.
    sql += " AND (logdate, id) < (:last_date, :last_id)";
    query.add_param("last_date", *paging_.last_date);
    query.add_param("last_id", paging_.last_id);
  }
  sql += " ORDER BY logdate DESC, id DESC" + dialect.Limit(kPageRows + 1);
  if (!query.do_select(sql)) {
    // Cleared before the throw because Guarded swallows the exception; otherwise each further
    // scroll near the end would repeat the failing query.
    paging_.more = false;
    throw std::runtime_error(query.last_error());
  }
  int added = 0;
  for (; !query.is_eof() && added < kPageRows; query.move_next(), ++added) {
    std::optional<std::tm> date = query.get_val_date("logdate");
    webui::WStandardItem::Items row;
    row.push_back(std::make_unique<webui::WStandardItem>(KindIcon(NumberOr(query.get_val_string("code"), 1)),
                                                         query.get_val_string("name")));
    row.push_back(Cell(FormatDate(date)));
    row.push_back(Cell(query.get_val_string("activity")));
    row.push_back(Cell(query.get_val_string("Description")));
    row.push_back(Cell(FormatSeconds(query.get_val_string("seconds"))));
    row.push_back(Cell(query.get_val_string("to_obj_type")));
    row.push_back(Cell(query.get_val_string("to_obj_id")));
    model->appendRow(std::move(row));
    // The position moves with each appended row, not at the end of the page, so an error while
    // reading a later row leaves it at the last row shown.
    paging_.last_date = date;
    paging_.last_id = std::stoll(query.get_val_string("id"));
  }
  // The query asks for 41 rows and the loop stops after 40. If a 41st exists the recordset still
  // stands on it and more becomes true; with exactly 40 it is at the end and more becomes false.
  paging_.more = !query.is_eof();
}

void varn_UsrActivity_Table::table_scrolled(const webui::WScrollEvent& event) {
  if (!view) return;
  // The lower bound of 1 keeps the divisions below defined when the view reports a height of 0.
  const int row_height = std::max(1, view->rowHeight());
  const int first_visible = event.scrollY() / row_height;
  const int visible = event.viewportHeight() / row_height;
  // Example with 26-pixel rows, a 260-pixel viewport and 40 rows loaded: at scrollY 520 the first
  // visible row is 20 and 20 + 2 * 10 = 40, so nothing is read; at 546 the sum is 41 and a page is
  // added.
  if (model->rowCount() >= first_visible + 2 * visible) return;
  if (AddOnePage())
    if (auto* app = webui::WApplication::instance()) app->processEvents();
}

int varn_UsrActivity_Table::PopulateJobStatusCounters(const std::string& job_id) {
  return FillCounters(Mode::JobCounters, job_id);
}

int varn_UsrActivity_Table::PopulateJobBatchStatusCounters(const std::string& job_id) {
  return FillCounters(Mode::BatchCounters, job_id);
}

int varn_UsrActivity_Table::FillCounters(Mode mode, const std::string& job_id) {
  // Set before ResetModel, which reads it to align the columns.
  mode_ = mode;
  paging_ = Paging{};
  const qmk_progress_scope progress(qmk_app::instance(), "Progress", "Loading activity");
  const bool by_job = mode == Mode::JobCounters;
  // Must equal the length of the header and field arrays chosen by the same flag, as both are
  // walked up to this count.
  const int count = by_job ? 2 : 3;
  ResetModel(by_job ? kJobHeaders : kBatchHeaders, count);
  const char* operation = by_job ? "varn_UsrActivity_Table::PopulateJobStatusCounters"
                                 : "varn_UsrActivity_Table::PopulateJobBatchStatusCounters";
  // Guarded runs the lambda before it returns, so capturing the locals by reference holds.
  Guarded(operation, by_job ? "qmv_doc_state_counters_byjobs" : "qmv_doc_state_counters_bybatches", [&] {
    if (by_job)
      ReadCounters("SELECT * FROM qmv_doc_state_counters_byjobs WHERE id_job = :id_job ORDER BY doc_status", job_id,
                   kJobFields, count);
    else
      ReadCounters(
          "SELECT * FROM qmv_doc_state_counters_bybatches WHERE id_job = :id_job ORDER BY batch_name, doc_status",
          job_id, kBatchFields, count);
  });
  return 1;
}

void varn_UsrActivity_Table::ReadCounters(const std::string& sql, const std::string& job_id, const char* const* fields,
                                          int count) {
  varn_client* client = Client();
  if (!client) return;
  qmk_recordset query(*client);
  query.add_param_id("id_job", job_id);
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
  for (; !query.is_eof(); query.move_next()) {
    webui::WStandardItem::Items row;
    // Only the first cell carries an icon, so the loop for the remaining fields starts at 1.
    row.push_back(std::make_unique<webui::WStandardItem>(kInformationIcon, query.get_val_string(fields[0])));
    for (int c = 1; c < count; ++c) row.push_back(Cell(query.get_val_string(fields[c])));
    model->appendRow(std::move(row));
  }
}
