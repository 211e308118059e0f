// The workspace's browser heartbeat and idle watchdog (the counting is
// `qmk_indexview_watchdog`'s), the release of an idle batch, saving and the teardown.

#include "qmk_indexview_app.h"

#include "qmk_batch_tableview.h"
#include "qmk_dblinks_panel.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_clock.h"
#include "qmk_indexview_page_menu.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_watchdog.h"
#include "qmk_side_panel.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_host_services.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WMessageBox.h>
#include <webui/WPopupMenu.h>
#include <webui/WServer.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <chrono>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

}  // namespace

int qmk_indexview_app::HeartbeatMilliseconds() {
  return static_cast<int>(qmk_host().settings.workspace_heartbeat.count());
}

int qmk_indexview_app::WatchdogStepMilliseconds() {
  return static_cast<int>(qmk_host().settings.workspace_watchdog_step.count());
}

bool qmk_indexview_app::WatchdogExpired(std::uint32_t idle, std::uint32_t beats) {
  return qmk_indexview_watchdog::Expired(idle, beats);
}

void qmk_indexview_app::StartWatchdog() {
  watchdog_->Start(std::chrono::milliseconds(HeartbeatMilliseconds()), app_->sessionId(),
                   [this] { free_batch_timer_thread(); });
}

void qmk_indexview_app::handle_heartbeat() { watchdog_->Heartbeat(); }

// The watchdog's thread: touches no batch and no widget, the release is posted to the session.
void qmk_indexview_app::free_batch_timer_thread() {
  watchdog_->Run(std::chrono::milliseconds(WatchdogStepMilliseconds()), [this] { ReleaseIdleBatch(); });
}

void qmk_indexview_app::ReleaseIdleBatch() {
  webui::WServer* server = webui::WServer::instance();
  if (!server) return;
  std::weak_ptr<int> alive = alive_;
  server->post(watchdog_->session_id(), [this, alive] {
    if (alive.expired() || !batch || !loaded_) return;
    CNFLogAv log(kTraceModule, "qmk_indexview_app::ReleaseIdleBatch");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "idle page: releasing batch " + app_->held_batch.key());
    // A batch that cannot be saved stays held, so nothing typed is lost.
    if (!SaveAndSync()) return;
    CheckInEditType();
    batch.reset();
    // Every handler needs the batch: the operator who comes back lands on the start page.
    app_->setInternalPath("/", false);
    app_->OpenCurrentApp("", "");
  });
}

// Logs and shows a failure; true when the batch was saved and synchronised.
bool qmk_indexview_app::SaveAndSync() {
  if (!batch || !loaded_) return true;
  const bool saved = batch->Save("") != 0;
  if (saved && batch->db_sync_batch()) return true;
  CNFLogAv log(kTraceModule, "qmk_indexview_app::SaveAndSync");
  const std::string reason = batch->GetLastErrorText();
  log.syslog(
      __FILE__, __LINE__, CNFLogAv::kError,
      std::string(saved ? "cannot synchronise batch " : "cannot save batch ") + app_->held_batch.key() + ": " + reason);
  if (app_->terminating) return false;
  std::string text = qmk_loc(*app_, "No se pudo guardar el lote: {1}");
  const std::size_t at = text.find("{1}");
  if (at != std::string::npos) text.replace(at, 3, reason);
  if (areas_->status_texts[0]) {
    areas_->status_texts[0]->setText(text);
    areas_->status_texts[0]->setStyleClass("text-danger");
  }
  // The status line is easy to miss: the operator is told in a box as well, which waits for
  // nothing, since a save may fail inside another handler or the idle release.
  app_->ShowNotice(qmk_loc(*app_, "Atención"), HtmlEscaped(text), webui::Icon::Critical, "qmk_save_failed");
  return false;
}

int qmk_indexview_app::SaveBeforeClose() {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::SaveBeforeClose");
  return SaveAndSync() ? 1 : 0;
}

// Only a type this user holds checked out is checked in and saved: the type object also
// carries the zones the form moved to this page's triggers, which are no part of the
// definition of a type nobody edits.
void qmk_indexview_app::ReleaseEditType(C_Varnex_Shared_Type& type, C_Varnex_Job& job, const std::string& user) {
  const bool held = type.editstatus == 1 && varn_compare_ids(type.id_edituser, user);
  if (held && type.db_CanEditType(job, user) && type.db_CheckIn(job, user)) type.Save(job);
}

// A type checked out for editing goes back when the core lets this user check it in.
void qmk_indexview_app::CheckInEditType() {
  if (!edit_type) return;
  if (batch && batch->GetJob() && app_->has_user()) {
    C_Varnex_Job& job = *batch->GetJob();
    const std::string& user = app_->user().id();
    ReleaseEditType(*edit_type, job, user);
  }
  if (batch && batch->GetJob() && batch->GetJob()->current_doc_type == edit_type.get())
    batch->GetJob()->current_doc_type = nullptr;
  edit_type.reset();
}

// Saves what the operator did, records the time spent and releases the batch. A batch
// whose save failed is released without recording counters or time as if it had been
// saved (its files keep the last saved state). A session whose user signed out meanwhile
// still saves: only the records that name the user are left out.
void qmk_indexview_app::CloseBatch() {
  if (!batch || !loaded_ || !app_) return;
  std::unique_ptr<varn_progress_dialog> dialog;
  if (!app_->terminating) {
    dialog = NewProgressDialog("Guardando lote");
    app_->SetProgressApp(100, dialog.get());
  }
  const double seconds = open_timer.GetTimeInSeconds();
  const bool saved = SaveAndSync();
  if (saved && app_->has_user() && app_->user().IsValid()) {
    qmv_user::log_user_activity(app_->client(), app_->user().id(), "UserExit_IndexView",
                                batch->GetJobName() + "/" + batch->GetBatchName(), 1, batch->GetGuid(), "batch",
                                seconds);
    qmk_batch::update_status_values(app_->client(), batch->GetJob()->GetGuid(), batch->GetGuid(), batch->GetName(),
                                    app_->user().id(), batch->batch_documents(), batch->batch_images(),
                                    batch->batch_errors(), batch->batch_toconfig());
  }
  batch.reset();
  if (dialog) {
    app_->SetProgressApp(100, nullptr);
    dialog.reset();
  }
}

qmk_indexview_app::~qmk_indexview_app() {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::~qmk_indexview_app");
  alive_.reset();
  DisconnectWorkspaceKeys();
  if (app_) app_->held_batch = qmk_open_batch();
  watchdog_->Stop();
  CheckInEditType();
  open_timer.StopTimer();
  for (auto* timer : {&toolbars_->user_buttons_timer, &timer_thumbload, &timer_next_document}) {
    if (*timer) (*timer)->stop();
    timer->reset();
  }
  panels_->itag_panel.reset();
  panels_->master_panel.reset();
  panels_->dblinks_form.reset();
  CloseBatch();
  form.reset();
  areas_->thumbs.reset();
  panels_->trigger_panel.reset();
  panels_->type_tasks.reset();
  panels_->type_props.reset();
  areas_->table_view.reset();
}
