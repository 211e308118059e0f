/*
 * Builds the batch grid's view and fills it by one of two paths. From the database, AddOnePage
 * reads a first page and then another when scrolling nears the end of the rows; from the disk, the
 * batch folders of the user's jobs are read whole and sorted in memory. A changed filter or sort
 * starts the database path again from its first page. CreateView has to run first, because filling
 * does nothing until it has set view_. Both paths end by selecting the session's open batch if it
 * is among the new rows.
 */
#include "varn_JobBatches_Table.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_column_widths.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/DbTime.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WScrollEvent.h>
#include <webui/WTableView.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
// In the model's column order; used where the user has no readable stored width.
constexpr std::array<int, varn_JobBatches_Model::kColumns> kDefaultWidths = {250, 150, 150, 120, 100, 100,
                                                                             200, 200, 200, 200, 200};
// Shared by the view's row height and the arithmetic in table_scrolled, which turns pixels into
// rows; the two must stay equal.
constexpr int kRowHeight = 26;

qmk_app& App() { return *qmk_app::instance(); }

std::string Format(const char* pattern, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

std::vector<std::string> UserJobs(qmk_app& app) {
  std::vector<std::string> jobs, descriptions;
  qmv_user::get_user_job_list(app.client(), app.user(), "", jobs, descriptions);
  return jobs;
}

std::time_t TimeOfText(const std::string& text) {
  std::optional<std::tm> when = ParseDbTime(text);
  // 0 is the model's mark for no date, so a text that cannot be parsed shows as blank.
  if (!when) return 0;
  when->tm_isdst = -1;
  return std::mktime(&*when);
}

std::time_t ModifiedTime(const std::filesystem::path& file) {
  std::error_code error;
  // With an error code the call does not throw; a file that cannot be read counts as having no
  // date.
  auto written = std::filesystem::last_write_time(file, error);
  if (error) return 0;
  // The file clock may have another epoch and a finer tick than the system clock. to_sys changes
  // the epoch, and the cast gives the duration that to_time_t accepts.
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
}

}  // namespace

// The application is looked up for each text, so the translation follows the session that is
// current at that moment.
varn_JobBatches_Table::varn_JobBatches_Table()
    : model_(std::make_shared<varn_JobBatches_Model>([](const std::string& text) { return qmk_loc(App(), text); })) {}

varn_JobBatches_Table::~varn_JobBatches_Table() = default;

std::unique_ptr<webui::WTableView> varn_JobBatches_Table::CreateView() {
  auto view = std::make_unique<webui::WTableView>();
  view->setObjectName("batches_grid");
  view->setWidth(webui::WLength(400));
  view->setAlternatingRowColors(true);
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setSortingEnabled(false);  // the query sorts
  view->setDragEnabled(false);
  view->columnResized().connect(
      bindSafe([this](int column, const webui::WLength& width) { Handle_ColumnResized(column, width); }));
  view->headerClicked().connect(
      bindSafe([this](int column, const webui::WMouseEvent& mouse) { Handle_ColumnHeaderClicked(column, mouse); }));
  view->scrolled().connect(bindSafe([this](const webui::WScrollEvent& event) { table_scrolled(event); }));
  // The caller receives ownership of the view and view_ merely refers to it. It must be set before
  // PopulateBatches, which returns at once without it.
  view_ = view.get();
  PopulateBatches(0);
  return view;
}

void varn_JobBatches_Table::PrepareColumns() {
  qmk_app& app = App();
  // Drops the old rows and their source, so the disk path can append to an empty model.
  model_->Clear();
  view_->setColumnHidden(2, !app.client().patterns_man().entities_AreThereEntities());
  for (int column = 0; column < varn_JobBatches_Model::kColumns; ++column) {
    const std::string stored = app.user().get_param_value(kTableName + ("_" + std::to_string(column)), "");
    int width = kDefaultWidths[static_cast<size_t>(column)];
    // stod throws on a text that is no number, and the default width then stays. "180.6" gives
    // 180.
    try {
      if (!stored.empty()) width = static_cast<int>(std::stod(stored));
    } catch (const std::exception&) {
    }
    view_->setColumnWidth(column, webui::WLength(width));
  }
  for (int column : {3, 4, 5}) view_->setColumnAlignment(column, webui::AlignmentFlag::Right);
  view_->setRowHeight(kRowHeight);
  // The model object stays the same for the table's life, so it is attached on the first call and
  // later fills just change its rows.
  if (view_->model() != model_) view_->setModel(model_);
  view_->setColumnResizeEnabled(true);
}

int varn_JobBatches_Table::PopulateBatches(int from_disk) {
  if (!view_) return 1;
  PrepareColumns();
  if (from_disk)
    PopulateDiskBatches();
  else
    PopulateDatabaseBatches();
  return 1;
}

BatchGridFilter varn_JobBatches_Table::CurrentFilter(qmk_app& app) const {
  BatchGridFilter filter;
  // The id follows the last "@", so a job name may contain one: "a@b@7" gives "7". Without any
  // "@", npos + 1 wraps to 0 and the whole key is used.
  for (const std::string& key : UserJobs(app)) filter.job_ids.push_back(key.substr(key.rfind('@') + 1));
  qmv_user& user = app.user();
  filter.user_id = user.id();
  filter.only_own = user.get_param_value("view_only_own_batches", "0") == "1";
  // "view_all_entities" set to "1" overrides the restriction to the user's own entities.
  filter.only_own_entities = user.get_param_value("view_only_own_entities", "0") == "1" &&
                             user.get_param_value("view_all_entities", "0") != "1";
  filter.search = filter_;
  filter.sort = sort_;
  return filter;
}

int varn_JobBatches_Table::PopulateDatabaseBatches() {
  if (!view_) return 1;
  // Selected positions would point at other batches once the rows are replaced.
  view_->clearSelection();
  // The order is read from the user's settings on each fill, so a change to sort_ must be saved
  // before this runs.
  sort_ = BatchGridSort::Parse(App().user().get_param_value("varn_JobBatches_Table_Sort", ""));
  view_->setSortIndicator(sort_.column, sort_.descending ? webui::SortOrder::Descending : webui::SortOrder::Ascending);
  qmk_app& app = App();
  // This sets the source and empties the grid; the first rows arrive with AddOnePage.
  model_->ReadFrom(app.client(), CurrentFilter(app));
  AddOnePage();
  return 1;
}

int varn_JobBatches_Table::AddOnePage() {
  if (!model_->more()) return 0;
  // Taken before the read, so just the new rows are searched for the open batch. If 50 rows grow
  // to 80, rows 50 to 79 are searched.
  const int first = model_->rowCount();
  try {
    model_->ReadNext();
  } catch (const std::exception& e) {
    // The grid keeps the rows it has; scrolling tries again.
    App().ReportDbError("varn_JobBatches_Table::AddOnePage", "database", e.what());
    return 0;
  }
  SelectOpenBatch(first, model_->rowCount());
  // 1 means that more rows can be read; 0 means the end or a failed read.
  return model_->more() ? 1 : 0;
}

// Covers rows from `first` up to but not including `last`. Without a match the selection and
// scroll position stay as they are.
void varn_JobBatches_Table::SelectOpenBatch(int first, int last) {
  const std::string open_key = App().open_batch.key();
  if (open_key.empty()) return;
  for (int row = first; row < last; ++row) {
    if (model_->Record(row).batch_key() != open_key) continue;
    view_->clearSelection();
    view_->select(model_->index(row, 0));
    view_->scrollTo(model_->index(row, 0), webui::ScrollHint::EnsureVisible);
    return;
  }
}

bool varn_JobBatches_Table::SetFilter(const std::string& text) {
  if (!view_) return false;
  std::string lower = text;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The comparison uses the lowered text, so typing "ABC" after "abc" runs no new query.
  if (lower == filter_) return true;
  filter_ = lower;
  PopulateDatabaseBatches();
  return true;
}

void varn_JobBatches_Table::table_scrolled(const webui::WScrollEvent& event) {
  const int first = event.scrollY() / kRowHeight;
  const int visible = event.viewportHeight() / kRowHeight;
  // Reads ahead by one screen. Scrolled to 2600 pixels in a 520 pixel viewport, first is 100 and
  // visible is 20, so a page is read while there are fewer than 140 rows. One event reads at most
  // one page.
  if (model_->rowCount() < first + 2 * visible) AddOnePage();
}

void varn_JobBatches_Table::Handle_ColumnHeaderClicked(int column, const webui::WMouseEvent&) {
  if (column < 0 || column >= varn_JobBatches_Model::kColumns) return;
  // A click on the sorted column turns its order; another column starts ascending.
  sort_.descending = column == sort_.column ? !sort_.descending : false;
  // Set after the direction, which is worked out by comparing with the previous column.
  sort_.column = column;
  // Saved before the refill, because PopulateDatabaseBatches parses sort_ from this parameter
  // again and would otherwise undo the click.
  App().user().save_param("varn_JobBatches_Table_Sort", sort_.Format());
  PopulateDatabaseBatches();
}

void varn_JobBatches_Table::Handle_ColumnResized(int column, const webui::WLength& width) {
  qmk_store_column_width(App().user(), kTableName, column, width);
}

// Returns copies, which stay valid when the model later drops the pages they came from.
std::vector<varn_JobBatches_Record> varn_JobBatches_Table::SelectedRecords() const {
  std::vector<varn_JobBatches_Record> records;
  if (!view_) return records;
  try {
    for (const auto& index : view_->selectedIndexes())
      if (index.row() < model_->rowCount()) records.push_back(model_->Record(index.row()));
  } catch (const std::exception& e) {
    // A selected row's page could not be read again: nothing is acted on.
    App().ReportDbError("varn_JobBatches_Table::SelectedRecords", "database", e.what());
    // Drops the records gathered before the failure, so the caller gets the whole selection or
    // nothing.
    records.clear();
  }
  return records;
}

void varn_JobBatches_Table::PopulateDiskBatches() {
  CNFLogAv log(kProgram, "varn_JobBatches_Table::PopulateDiskBatches");
  qmk_app& app = App();
  qmk_progress_scope progress(app, "Please wait", "Batches Sync");
  if (progress) progress->SetText("get_user_job_list");
  const std::vector<std::string> jobs = UserJobs(app);
  std::vector<varn_JobBatches_Record> records;
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (progress) {
      // Positions count from 1: with three jobs the first text is "Read job(1/3)".
      progress->SetPos(static_cast<int>(j + 1), -1);
      progress->SetText(Format("Read job(%d/%d)", static_cast<int>(j + 1), static_cast<int>(jobs.size())));
    }
    AddDiskBatchesOfJob(app, jobs[j], records);
  }
  // Added in one go after all jobs are read, as SortRecords orders just the records the model
  // holds. sort_ is the order left by the last database fill or header click; it is not read from
  // the settings here.
  model_->Append(std::move(records));
  model_->SortRecords(sort_.column, sort_.descending);
  progress.close();
  // Comes after the sort, which changes the row numbers.
  SelectOpenBatch(0, model_->rowCount());
}

void varn_JobBatches_Table::AddDiskBatchesOfJob(qmk_app& app, const std::string& job_key,
                                                std::vector<varn_JobBatches_Record>& records) {
  C_Varnex_Job job(app.client(), 0);
  // A job that cannot be loaded adds no rows, and the remaining jobs are still read.
  if (!job.Load(job_key, "", 1, 0)) return;
  std::error_code error;
  // A batches directory that cannot be opened sets `error` and gives an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(job.GetBatchesDir(), error)) {
    const std::filesystem::path header = entry.path() / "batch_config.xml";
    // A folder counts as a batch when it holds batch_config.xml; other entries are passed over.
    if (!entry.is_directory() || !std::filesystem::exists(header)) continue;
    const std::string folder_name = entry.path().filename().string();
    C_Varnex_Batch batch(app.client(), 1, nullptr);
    if (!batch.LoadFast(entry.path().string(), job_key, folder_name)) continue;
    varn_JobBatches_Record record;
    record.job_name = job.Name;
    record.job_id = job.GetGuid();
    record.batch_id = batch.GetGuid();
    record.batch_name = folder_name;
    // Just the id here, without the name in brackets that FromRow adds for database rows.
    record.entity = batch.GetBatchEntityID();
    record.documents = batch.batch_documents();
    record.errors = batch.batch_errors();
    record.toconfig = batch.batch_toconfig();
    record.created = TimeOfText(batch.GetDate());
    // The header file's modification time stands for the last change, while the creation date
    // comes from the batch itself.
    record.changed = ModifiedTime(header);
    // Only a batch without a status row gets one; a row keeps its state, editor and owner.
    if (!qmk_batch::get_status(app.client(), batch.GetGuid(), record.status, nullptr)) {
      // Spelled as in StatusIcon's map, where it selects the "question" icon.
      record.status = "unknow";
      qmk_batch::set_status(app.client(), job.GetGuid(), batch.GetGuid(), batch.GetBatchName(), record.status,
                            app.user().id(), batch.GetBatchEntityID(), batch.GetDate());
    }
    std::string editor, owner, imap_owner;
    if (qmk_batch::get_batch_info(app.client(), batch.GetGuid(), editor, owner, imap_owner)) {
      // The batch info holds user ids, which are turned into names for display. An empty id is not
      // looked up and leaves the column blank.
      if (!owner.empty()) record.owner = qmv_user::get_user_name(app.client(), owner);
      if (!editor.empty()) record.editor = qmv_user::get_user_name(app.client(), editor);
    }
    records.push_back(std::move(record));
  }
}
