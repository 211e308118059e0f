// The hand-over of the batch: finishing in each mode, cancelling a new batch, leaving the
// screen (save, synchronise, record the exit) and the watchdog's release.

#include "qmk_pre_class.h"

#include "qmk_pre_class_rules.h"
#include "qmk_pre_class_watchdog.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/varn_batch_docs_thumb_big.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/qmk_doc.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WMessageBox.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WSplitButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Ends the screen's hold on a batch, by finishing, cancelling, idle release or destruction.
// Finishing writes the batch status and document states, saves and synchronises, and lets the core
// move the batch on by its job's flow, in an order that depends on mode_. A failed step shows a
// notice and returns with batch_ still held, so the user stays on the screen. The paths share
// batch_, strip_ and the canvas, and whatever displays pages is let go before the batch itself.
constexpr const char* kTraceModule = "varn_qmv.exe";

}  // namespace

// The log entry comes before the terminating check, so a failure in an ending session is still
// recorded although nothing is shown. The text is escaped for both widgets because it can carry
// batch names and error texts.
void qmk_pre_class::ShowFailure(const std::string& text) {
  CNFLogAv log(kTraceModule, "qmk_pre_class::ShowFailure");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, text);
  if (app_->terminating) return;
  if (status_documents_) {
    status_documents_->setText(HtmlEscaped(text));
    status_documents_->setStyleClass("text-danger");
  }
  app_->ShowNotice(Loc("Atención"), HtmlEscaped(text), webui::Icon::Critical, "qmk_save_failed");
}

std::string qmk_pre_class::SaveFailureText(const std::string& reason) const {
  std::string text = Loc("No se pudo guardar el lote: {1}");
  const std::size_t at = text.find("{1}");
  // The 3 is the length of "{1}". With the reason "disk full" the untranslated text becomes "No se
  // pudo guardar el lote: disk full"; a translation without the marker is returned unchanged,
  // without the reason.
  if (at != std::string::npos) text.replace(at, 3, reason);
  return text;
}

// Having no batch counts as success, so callers need no check of their own. Synchronising is tried
// only after a successful save, and either failure reports the batch's last error text.
bool qmk_pre_class::SaveAndSync() {
  if (!batch_) return true;
  const bool saved = batch_->Save("") != 0;
  if (saved && batch_->db_sync_batch()) return true;
  ShowFailure(SaveFailureText(batch_->GetLastErrorText()));
  return false;
}

int qmk_pre_class::SaveBeforeClose() { return SaveAndSync() ? 1 : 0; }

// Every top-level document gets the mode's state; false when a row could not be written.
bool qmk_pre_class::WriteFinishStates() {
  varn_fs& tree = batch_->GetFS();
  C_Varnex_Job& job = *batch_->GetJob();
  // The job parameter is read only in mode 0; mode 1 therefore always ends in "toprocess". In mode
  // 0 a stage of "1" gives "topreclass" and "0" gives "toprocess".
  const bool preclass = mode_ == 0 && [&] {
    std::string stage;
    qmk_job::get_param(app_->client(), job.GetGuid(), "job_flow_pre_class_stage", stage, "0", 0);
    return stage != "0";
  }();
  bool written = true;
  for (int i = 0; i < tree.get_item_count(); ++i) {
    varn_item* document = tree.get_item(i);
    if (mode_ == 2) {
      document->set_FieldValue("sys_processed", "false", 0);
      document->set_FieldValue("sys_postclass", "true", 0);
      // The rebuild flag sits in the loop condition, so a job without it rebuilds no fields.
      for (int f = 0; job.rebuild_user_fields && f < job.GetUserFieldCount(); ++f) {
        varn_user_field_info* field = job.GetUserField(f);
        if (!field || field->type == 15 || job.IsMasterField(field->GetName())) continue;
        batch_->UserFields_Rebuild(document, field);
      }
    } else {
      document->set_FieldValue("doc_status", preclass ? "topreclass" : "toprocess", 0);
    }
    // The update stands left of && so that it runs for every document even after a failure. If the
    // second of three fails, the third is still written and the result stays false.
    written = qmk_doc::qmvdoc_update(app_->client(), batch_.get(), document, "") && written;
  }
  if (preclass) batch_->OnBatch_New_documents_to_preclass("");
  return written;
}

bool qmk_pre_class::WriteBatchStatus(const std::string& status) {
  const std::string user = app_->has_user() ? app_->user().id() : std::string();
  if (!qmk_batch::set_status(app_->client(), batch_->GetJob()->GetGuid(), batch_->GetGuid(), batch_->GetName(), status,
                             user, batch_->GetBatchEntityID(), batch_->GetDate())) {
    ShowFailure(SaveFailureText(status));
    return false;
  }
  // The batch object takes the status only after set_status succeeded; on failure it keeps its old
  // one.
  batch_->SetStatus(status);
  return true;
}

// Needs a batch already saved. Mode 0 calls it with 0 before the activity is logged, mode 2 with 1
// afterwards; mode 1 does not call it.
bool qmk_pre_class::AdvanceBatch(int after_processing) {
  const std::string user = app_->has_user() ? app_->user().id() : std::string();
  if (qmk_batch::check_batch_stage(app_->client(), *batch_, user, after_processing)) return true;
  ShowFailure(SaveFailureText(batch_->GetName()));
  return false;
}

void qmk_pre_class::Handle_NextStep() {
  CNFLogAv log(kTraceModule, "qmk_pre_class::Handle_NextStep");
  std::string forced;
  qmk_job::get_param(app_->client(), JobId(), "input_force_entity_batches", forced, "0", 0);
  if (forced == "1" && entity_id_.empty()) {
    // The wording depends on whether the screen has an entity button: with one the user is told to
    // choose, without one only that the batch needs an entity.
    webui::WMessageBox::show(
        Loc("Atención"), Loc(entity_button_ ? "Debe seleccionar una entidad" : "El lote debe pertenecer a una entidad"),
        webui::StandardButton::Ok);
    return;
  }
  if (!batch_) return;
  // Must precede WriteBatchStatus, which passes the batch's entity on with the status.
  batch_->SetEntityID(entity_id_);
  // Post-classification writes no state before the documents are saved: the batch leaves its
  // stage only after, by its job's flow.
  if (mode_ != 2 && !WriteBatchStatus(qmk_finish_batch_status(mode_))) return;
  if (!WriteFinishStates()) {
    ShowFailure(SaveFailureText(batch_->GetName()));
    return;
  }
  if (!SaveAndSync()) return;
  // A new batch whose documents wait for pre-classification goes to that list.
  if (mode_ == 0 && !AdvanceBatch(0)) return;
  work_timer_.StopTimer();
  // Use this only before ReleaseBatch, since it may refer into the batch.
  const std::string& id = batch_->GetGuid();
  if (mode_ == 0) {
    batch_->OnBatchCreated_Recipients();
    char description[512];
    // Gives for example "Invoices (3 documents, 12 images)"; a longer name is cut to fit the 512
    // bytes, terminator included.
    std::snprintf(description, sizeof description, "%s (%d documents, %d images)", batch_->GetName().c_str(),
                  batch_->batch_documents(), batch_->batch_images());
    LogBatchActivity("UserBatchCreated", description, 1, id, "batch");
    LogBatchActivity("UserBatchCreated", description, 1, batch_->GetJob()->GetGuid(), "job");
    LogBatchActivity("UserBatchCreated", description, 5, app_->has_user() ? app_->user().id() : "", "user");
  } else {
    LogBatchActivity(mode_ == 1 ? "UserBatchPreclassificated" : "UserBatchPosclassificated", batch_->GetName(), 1, id,
                     "batch");
  }
  // Post-classified, the batch goes on to data entry, approval or export (never back to this list).
  if (mode_ == 2 && !AdvanceBatch(1)) return;
  ReleaseBatch();
  LeaveToStart();
}

void qmk_pre_class::Handle_Cancel() {
  CNFLogAv log(kTraceModule, "qmk_pre_class::Handle_Cancel");
  if (batch_) {
    // Name and ids are copied first because they are still needed once Delete has run.
    const std::string name = batch_->GetName();
    const std::string id = batch_->GetGuid();
    const std::string job_id = batch_->GetJob()->GetGuid();
    // A failed deletion leaves the batch and the screen as they are, so the user can try again.
    if (!batch_->Delete()) {
      ShowFailure(batch_->GetLastErrorText());
      return;
    }
    qmk_batch::remove_batch(app_->client(), id, app_->has_user() ? app_->user().id() : "");
    work_timer_.StopTimer();
    LogBatchActivity("UserBatchCanceled", name, 1, id, "batch");
    LogBatchActivity("UserBatchCanceled", name, 1, job_id, "job");
    ReleaseBatch();
  }
  LeaveToStart();
}

// The order matters: canvas and strip show the batch's pages and must let go before batch_ is
// destroyed. Clearing the upload context keeps later uploads from reaching the freed batch.
void qmk_pre_class::ReleaseBatch() {
  if (canvas_) canvas_->SetPage(nullptr, nullptr);
  strip_.reset();
  batch_.reset();
  SetUploadContext(app_, nullptr);
}

void qmk_pre_class::LeaveToStart() {
  app_->setInternalPath("/", false);
  app_->OpenCurrentApp("", "");
}

void qmk_pre_class_release_idle(qmk_pre_class& screen) {
  if (!screen.batch_) return;
  // A failed save keeps the batch open, so unsaved work is not dropped by the idle release.
  if (!screen.SaveAndSync()) return;
  screen.ReleaseBatch();
  screen.LeaveToStart();
}

// Saves what the user did, records the exit and releases the batch; a batch whose save
// failed is released without recording the exit as if it had been saved.
void qmk_pre_class::CloseBatch() {
  if (!batch_ || !app_) return;
  // A session that is ending shows none.
  std::optional<qmk_progress_scope> progress;
  if (!app_->terminating) {
    progress.emplace(*app_, Loc("Progreso"), Loc("Guardando lote"));
    progress->attach(10);
  }
  work_timer_.StopTimer();
  const bool saved = SaveAndSync();
  if (saved && app_->has_user() && app_->user().IsValid()) {
    LogBatchActivity("UserExit_PreClassificationView", batch_->GetJobName() + "/" + batch_->GetBatchName(), 1,
                     batch_->GetGuid(), "batch");
    qmk_batch::update_status_values(app_->client(), batch_->GetJob()->GetGuid(), batch_->GetGuid(), batch_->GetName(),
                                    app_->user().id(), batch_->batch_documents(), batch_->batch_images(),
                                    batch_->batch_errors(), batch_->batch_toconfig());
  }
  // The strip goes first because it works on the batch's pages.
  strip_.reset();
  batch_.reset();
}

// Whatever could still call into the screen is stopped before CloseBatch frees the batch, and the
// session's record of the held batch is cleared first.
qmk_pre_class::~qmk_pre_class() {
  CNFLogAv log(kTraceModule, "qmk_pre_class::~qmk_pre_class");
  alive_.reset();
  qmk_pre_class_stop_watchdog(*watchdog_);
  if (app_) app_->held_batch = qmk_open_batch();
  if (zoom_timer_) zoom_timer_->stop();
  CloseBatch();
}
