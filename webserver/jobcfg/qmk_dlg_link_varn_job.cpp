/*
 * Runs a modal dialog that shows a table of local jobs and links the selected one through qmk_job.
 * ShowDialog builds the table, the two buttons and the Enter shortcut; the link button and Enter
 * both reach handle_link_job. That handler goes from the selected key to a folder check, a load,
 * the link itself, an activity entry and finally accept(). A failure after the progress display
 * has opened goes through Refuse, which leaves the dialog running for another choice.
 */
#include "qmk_dlg_link_varn_job.h"

#include "varn_jobscfg_tree.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/FileUtils.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>

#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WToolBar.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// Serves as width and height alike; less kDialogChrome it leaves 480 - 110 = 370 for the height of
// the contents.
constexpr int kDialogSize = 480;
constexpr int kToolbarTopMargin = 5;
constexpr int kDialogChrome = 110;  // the title bar and the footer of the dialog

// The job folder of a key of the local jobs table, when it holds a job configuration ("").
std::string ConfiguredFolder(qmk_app& app, const std::string& job_key) {
  const std::string folder = C_Varnex_Job::FolderOfJobId(app.client(), varn_job_key_id(job_key));
  if (folder.empty()) return "";
  const std::string path = app.client().CheckPathVars(app.client().folders().jobs_root, 0) + "/" + folder + "/" +
                           C_Varnex_Job::kConfigFileName;
  // A folder without the configuration file counts as no folder, so the caller has only the empty
  // string to test for.
  return FileExists(path) ? folder : "";
}

}  // namespace

qmk_dlg_link_varn_job::qmk_dlg_link_varn_job(const std::string& title) : webui::WDialog(title) {
  setObjectName("qmk_dlg_link_varn_job");
}

qmk_dlg_link_varn_job::~qmk_dlg_link_varn_job() = default;

int qmk_dlg_link_varn_job::ShowDialog() {
  CNFLogAv log(kTraceModule, "qmk_dlg_link_varn_job::ShowDialog");
  qmk_app& app = *qmk_app::instance();
  resize(webui::WLength(kDialogSize), webui::WLength(kDialogSize));
  // The contents take what the title bar and the footer leave, so the list fills it.
  contents()->setHeight(webui::WLength(kDialogSize - kDialogChrome));
  auto layout = std::make_unique<webui::WVBoxLayout>();
  table_ = std::make_unique<jobs_local_table_view>();
  auto toolbar = std::make_unique<webui::WToolBar>();
  toolbar->setMargin(webui::WLength(kToolbarTopMargin), webui::Side::Top);
  auto* link = toolbar->addButton(std::make_unique<webui::WPushButton>(qmk_loc(app, "Vincular")));
  link->setIcon("qmv/icons_o/24x24/link.png");
  link->setObjectName("link_button");
  auto* cancel = toolbar->addButton(std::make_unique<webui::WPushButton>(qmk_loc(app, "Cancelar")));
  cancel->setIcon("qmv/icons_o/24x24/delete.png");
  cancel->setObjectName("cancel_button");
  // Stretch 1 gives the table the spare height, while the toolbar with 0 keeps its own.
  layout->addWidget(table_->CreateView(), 1);
  layout->addWidget(std::move(toolbar), 0);
  contents()->enterPressed().connect(bindSafe(&qmk_dlg_link_varn_job::handle_link_job));
  link->clicked().connect([this](const webui::WMouseEvent&) { handle_link_job(); });
  cancel->clicked().connect([this](const webui::WMouseEvent&) { reject(); });
  contents()->setLayout(std::move(layout));
  // exec() blocks until accept() or reject() ends the dialog. Its result is dropped, so the 1
  // returned does not tell whether a job was linked.
  exec();
  return 1;
}

void qmk_dlg_link_varn_job::Refuse(qmk_progress_scope& progress, const std::string& text) {
  progress.close();
  webui::WMessageBox::show("Action", qmk_loc(*qmk_app::instance(), text), webui::StandardButton::Ok);
}

void qmk_dlg_link_varn_job::handle_link_job() {
  CNFLogAv log(kTraceModule, "qmk_dlg_link_varn_job::handle_link_job");
  qmk_app& app = *qmk_app::instance();
  // table_ is filled by ShowDialog, so a call before that does nothing.
  if (!table_ || !table_->view()) return;
  const std::vector<webui::WModelIndex> selected = table_->view()->selectedIndexes();
  if (selected.empty()) return;
  // The key travels in the User role of the first selected index; further selected indexes are
  // ignored.
  const std::string job_key = webui::asString(selected.front().data(webui::ItemDataRole::User));
  // Tested before the progress display opens, so this silent return has nothing to close.
  if (ConfiguredFolder(app, job_key).empty()) return;
  qmk_progress_scope progress(app, "Progress", "Loading job...");
  C_Varnex_Job job(app.client(), 0);
  // The load has to come before the link, which takes Id, Name and Description from the loaded
  // object.
  if (!job.Load(job_key, "", 1, 0)) return Refuse(progress, "Error vinculando trabajo, el trabajo no puede ser leido");
  progress->SetText("Linking job....");
  if (!qmk_job::link_job_to_varnex(app.client(), job.Id, job.Name, job.Description, app.user().id()))
    return Refuse(progress, "Error vinculando trabajo");
  progress.close();
  qmv_user::log_user_activity(app.client(), app.user().id(), "JobLinked", job.Name, 1, job.Id, "job", 0);
  accept();
  // Works on the local job object and touches no member of the dialog, so it can follow accept().
  job.check_job_types_database("");
}
