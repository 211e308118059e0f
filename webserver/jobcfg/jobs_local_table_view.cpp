/*
 * Lists the jobs that exist as folders on disk but have no row in the database. CreateView builds
 * the tree view, hands it to the caller and keeps a plain pointer to it. PopulateJobs then resets
 * the list, loads the job of each folder that JobFolders finds, and adds a row for those that
 * qualify. The model is held by this object, so the list can be filled again without a new view.
 */
#include "jobs_local_table_view.h"

#include "varn_jobscfg_tree.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/FileListing.h>
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <core/db/qmk_db.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WLength.h>
#include <webui/WStandardItem.h>
#include <webui/WTreeView.h>

#include <vector>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kViewWidth = 250;
constexpr int kProgressEvery = 10;

// The sub-folders of the jobs root that hold a job configuration, in listing order.
std::vector<std::string> JobFolders(qmk_app& app) {
  std::string root = app.client().CheckPathVars(app.client().folders().jobs_root, 0);
  // The separator is needed because the "*" pattern and the folder names are appended directly to
  // the root.
  AddPathSeparator(root);
  std::vector<std::string> folders, kept;
  ListSubFolders(root + "*", folders);
  for (const std::string& folder : folders) {
    std::string path = root + folder;
    AddPathSeparator(path);
    // The bare folder name is kept, not the full path, because PopulateJobs passes that name to
    // Load.
    if (FileExists(path + C_Varnex_Job::kConfigFileName)) kept.push_back(folder);
  }
  return kept;
}

}  // namespace

jobs_local_table_view::jobs_local_table_view() : model_(std::make_shared<webui::WStandardItemModel>()) {}
jobs_local_table_view::~jobs_local_table_view() = default;

std::unique_ptr<webui::WTreeView> jobs_local_table_view::CreateView() {
  CNFLogAv log(kTraceModule, "jobs_local_table_view::CreateView");
  auto view = std::make_unique<webui::WTreeView>();
  view->setObjectName("jobs_local_table");
  view->setSelectionMode(webui::SelectionMode::Single);
  view->resize(webui::WLength(kViewWidth), webui::WLength());
  // The pointer must be set before PopulateJobs, which passes it on with the model. Ownership goes
  // to the caller, so view() is valid for as long as the caller keeps the view.
  view_ = view.get();
  PopulateJobs();
  return view;
}

int jobs_local_table_view::PopulateJobs() {
  CNFLogAv log(kTraceModule, "jobs_local_table_view::PopulateJobs");
  qmk_app* app = qmk_app::instance();
  // Without an application the list stays as it was and 0 is returned. The result is 1 otherwise,
  // even when no job qualifies.
  if (!app) return 0;
  const qmk_progress_scope progress(*app, qmk_loc(*app, "Progreso"), qmk_loc(*app, "Cargando trabajos locales"));
  varn_reset_job_list(model_, view_);
  const std::vector<std::string> folders = JobFolders(*app);
  for (std::size_t j = 0; j < folders.size(); ++j) {
    C_Varnex_Job job(app->client(), 0);
    if (!job.Load(folders[j], "", 1, 0) || job.Name.empty()) continue;
    // The link is looked up by the job's id, so a renamed job still counts as linked.
    if (qmk_db(app->client()).rs_field_value_exist("qmv_jobs", "id_job", job.Id)) continue;
    AddItem(varn_job_key(job.Name, job.Id), job.Name, job.Description);
    // The folder index is tested, not the number of rows: of 25 folders, those at 0, 10 and 20
    // update the text, and a skipped folder at one of these positions gives no update.
    if (j % kProgressEvery == 0) progress->SetText("Loading " + job.Name);
  }
  return 1;
}

void jobs_local_table_view::AddItem(const std::string& job_key, const std::string& name,
                                    const std::string& description) {
  model_->appendRow(varn_job_list_item(job_key, name, description, "qmv/icons_o/24x24/server_document.png"));
}
