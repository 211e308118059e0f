/*
 * Keeps a toolbar, a job tree and a configuration page working around one loaded job. A selection
 * in the tree removes the open page, loads the job if its id differs from the loaded one, and
 * builds the page for the chosen item over it. Pages receive a plain pointer to the job that the
 * screen owns, so the selection and unlink handlers call Clean before the job can be released. A
 * null job_ means that no job is loaded, and the toolbar handlers choose their path by it. Linking
 * or unlinking a job ends by filling the tree again.
 */
#include "qmk_viewjobs_app.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/jobcfg/qmk_dlg_link_varn_job.h>
#include <webserver/jobcfg/qmk_jobcfg_frame.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>

#include <webui/ItemValue.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLength.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WToolBar.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kTreeWidth = 240;
constexpr int kToolbarTopMargin = 5;

// One toolbar button as data. The text and tooltip are passed through qmk_loc when the button is
// built, and a null tooltip means that none is set.
struct ToolButton {
  const char* name;
  const char* text;
  const char* icon;
  const char* tooltip;
  void (qmk_viewjobs_app::*action)();
};

// The buttons appear in the order of this table, so a new one needs just a row here and a handler
// without parameters.
const ToolButton kButtons[] = {
    {"link_job_button", "Vincular trabajo local", "qmv/icons_o/16x16/link.png",
     "Vincular un trabajo local a este servidor", &qmk_viewjobs_app::handle_link_clicked},
    {"unlink_job_button", "Desvincular trabajo", "qmv/icons_o/16x16/link_broken.png", "Eliminar trabajo de Varnex Web",
     &qmk_viewjobs_app::handle_unlink_clicked},
    {"check_job_button", "Sincronizar trabajo", "qmv/icons_o/16x16/refresh.png", nullptr,
     &qmk_viewjobs_app::handle_check_job},
};

// "¿Desvincular trabajo {1} de Varnex Web?" asked; true on Yes.
bool ConfirmUnlink(qmk_app& app, const std::string& name) {
  // The name goes in after the translation, so each language can place {1} where its grammar wants
  // it. A translation without {1} still asks the question, but without the name.
  std::string question = qmk_loc(app, "¿Desvincular trabajo {1} de Varnex Web?");
  const auto at = question.find("{1}");
  if (at != std::string::npos) question.replace(at, 3, name);
  return webui::WMessageBox::show(qmk_loc(app, "Acción"), question,
                                  webui::StandardButton::Yes | webui::StandardButton::Cancel) ==
         webui::StandardButton::Yes;
}

}  // namespace

qmk_viewjobs_app::qmk_viewjobs_app() = default;

// The job's saves write only what this session changed and refuse what another one stored
// meanwhile, so the save at the end (sign-out, expiry) never undoes another session's work.
qmk_viewjobs_app::~qmk_viewjobs_app() {
  if (job_) job_->Save(0);
  ReleaseJob();
  Clean();
  tree_.reset();
}

int qmk_viewjobs_app::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kTraceModule, "qmk_viewjobs_app::CreateAppView");
  qmk_app& app = *qmk_app::instance();
  Clean();
  auto toolbar = std::make_unique<webui::WToolBar>();
  toolbar->setObjectName("jobs_toolbar");
  toolbar->setMargin(webui::WLength(kToolbarTopMargin), webui::Side::Top);
  for (const ToolButton& spec : kButtons) {
    // The separator is tied to the handler and not to a position, so it stays in front of the
    // synchronize button if the table is reordered.
    if (spec.action == &qmk_viewjobs_app::handle_check_job) toolbar->addSeparator();
    auto* button = toolbar->addButton(std::make_unique<webui::WPushButton>(qmk_loc(app, spec.text)));
    button->setObjectName(spec.name);
    button->setIcon(spec.icon);
    if (spec.tooltip) button->setToolTip(qmk_loc(app, spec.tooltip));
    button->clicked().connect(bindSafe([this, action = spec.action](const webui::WMouseEvent&) { (this->*action)(); }));
  }
  auto split = std::make_unique<webui::WContainerWidget>();
  split->setObjectName("jobs_split");
  // The plain pointers are taken while this function still owns the widgets. Moving them into the
  // layout at the end changes the owner and not the address, so the members stay usable.
  split_box_ = split.get();
  split_ = split->setLayout(std::make_unique<webui::WHBoxLayout>());
  split_->setContentsMargins(0, 0, 0, 0);
  tree_ = std::make_unique<varn_jobscfg_tree>();
  tree_view_ = split_->addWidget(tree_->CreateView());
  tree_->item_selected().connect(bindSafe(&qmk_viewjobs_app::handle_selection_changed));
  // No job has been chosen when the screen is first built, so the settings page opens with an
  // empty key.
  OpenPage("", varn_jobscfg_tree::settings);
  // The user drags the boundary between the tree and the page; it starts at the tree's width.
  split_->setResizable(0, true);
  layout->addWidget(std::move(toolbar), 0);
  layout->addWidget(std::move(split), 1);
  // The width is set once the tree is in its layout, and handle_selection_changed sets it again
  // after adding a page beside it.
  SetTreeWidth();
  return 1;
}

void qmk_viewjobs_app::SetTreeWidth() {
  if (tree_view_) tree_view_->setWidth(webui::WLength(kTreeWidth));
}

void qmk_viewjobs_app::ReleaseJob() { job_.reset(); }

bool qmk_viewjobs_app::LoadJob(const std::string& job_key) {
  // Jobs are compared by id alone, so choosing another item of the same job keeps the object and
  // its unsaved edits. For a different job the save has to come before the release, which destroys
  // those edits.
  if (job_ && !varn_compare_ids(job_->Id, varn_job_key_id(job_key))) {
    qmk_jobcfg_save_job(job_.get());
    ReleaseJob();
  }
  if (job_) return true;
  CNFLogAv log(kTraceModule, "qmk_viewjobs_app::LoadJob");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "Loading job '" + job_key + "'");
  qmk_app& app = *qmk_app::instance();
  job_ = std::make_unique<C_Varnex_Job>(app.client(), 0);
  // A job that fails to load is dropped at once, so that job_ is never left pointing at a
  // half-loaded one; the unlink and check handlers take a non-null job_ as loaded.
  if (job_->Load(job_key, "", 0, 0)) return true;
  ReleaseJob();
  webui::WMessageBox::show(qmk_loc(app, "Atención"),
                           qmk_fill_text(qmk_loc(app, "Error cargando trabajo '%s'"), {job_key}),
                           webui::StandardButton::Ok);
  return false;
}

void qmk_viewjobs_app::handle_selection_changed(const std::string& job_key, varn_jobscfg_tree::job_cfg_item item) {
  CNFLogAv log(kTraceModule, "qmk_viewjobs_app::handle_selection_changed");
  // The page goes first because it points at the job that LoadJob may replace. If the load then
  // fails, the page area stays empty.
  Clean();
  if (!LoadJob(job_key)) return;
  OpenPage(job_key, item);
  SetTreeWidth();
}

void qmk_viewjobs_app::OpenPage(const std::string& job_key, int item) {
  // Without a loaded job the page gets a null pointer and an empty id, so page code must cope with
  // both.
  page_ = qmk_create_jobcfg_page(item, {job_.get(), job_key, job_ ? job_->Id : ""});
  if (!page_ || !split_) return;
  auto area = std::make_unique<webui::WContainerWidget>();
  area->setObjectName("jobs_page_area");
  area->setLayout(page_->CreateLayoutView());
  // The stretch of 1 gives the page the width that the tree leaves, and the pointer is kept so
  // that Clean can find the widget again.
  page_area_ = split_->addWidget(std::move(area), 1);
}

void qmk_viewjobs_app::Clean() {
  // The area is taken out before the page object that made its layout is deleted. Both pointers
  // end up null, so calling Clean again does nothing.
  if (split_box_ && page_area_) split_box_->removeWidget(page_area_);
  page_area_ = nullptr;
  page_.reset();
}

void qmk_viewjobs_app::handle_link_clicked() {
  CNFLogAv log(kTraceModule, "qmk_viewjobs_app::handle_link_clicked");
  qmk_app& app = *qmk_app::instance();
  auto dialog = std::make_unique<qmk_dlg_link_varn_job>(qmk_loc(app, "Vincular trabajo a Varnex Web"));
  dialog->finished().connect(bindSafe(&qmk_viewjobs_app::handle_link_job));
  dialog->ShowDialog();
}

void qmk_viewjobs_app::handle_link_job(webui::DialogCode result) {
  if (result == webui::DialogCode::Accepted && tree_) tree_->PopulateJobs();
}

void qmk_viewjobs_app::handle_unlink_clicked() {
  CNFLogAv log(kTraceModule, "qmk_viewjobs_app::handle_unlink_clicked");
  qmk_app& app = *qmk_app::instance();
  // Without a loaded job the tree still has a selection to go by, for instance after a load that
  // failed.
  if (!job_) return UnlinkSelected();
  if (!ConfirmUnlink(app, job_->Name)) return;
  // Pending edits are saved before the unlink. If the unlink fails, the page and the job stay open
  // as they were.
  qmk_jobcfg_save_job(job_.get());
  if (!qmk_job::unlink_job_to_varnex(app.client(), job_->Id)) return;
  Clean();
  ReleaseJob();
  tree_->PopulateJobs();
}

// With no job loaded: the job of the tree's selected item (a job item, or a page item of a job
// that did not load), after the same question.
void qmk_viewjobs_app::UnlinkSelected() {
  qmk_app& app = *qmk_app::instance();
  if (!tree_view_) return;
  const std::vector<webui::WModelIndex> selected = tree_view_->selectedIndexes();
  if (selected.empty()) return;
  // The tree has jobs at the top level and their pages below, so an item with a parent is a page
  // and its parent holds the job's key.
  const webui::WModelIndex job_item =
      selected.front().parent().isValid() ? selected.front().parent() : selected.front();
  const std::string key = webui::asString(job_item.data(webui::ItemDataRole::User));
  if (!ConfirmUnlink(app, varn_job_key_name(key))) return;
  if (qmk_job::unlink_job_to_varnex(app.client(), varn_job_key_id(key))) tree_->PopulateJobs();
}

void qmk_viewjobs_app::handle_check_job() {
  if (!job_) return;
  CNFLogAv log(kTraceModule, "qmk_viewjobs_app::handle_check_job");
  qmk_app& app = *qmk_app::instance();
  qmk_progress_scope progress(app, "Progress", "Checking job types");
  progress.attach(25);
  progress->SetText("Checking job types");
  // Jobs with a doctype_version of 2 or more load their types before the check; version 1 goes
  // straight to it.
  if (job_->doctype_version > 1) job_->LoadTypesV2(0);
  job_->check_job_types_database("");
}
