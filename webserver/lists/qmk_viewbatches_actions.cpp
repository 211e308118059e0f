// The batch actions of the batch list: open, statistics, log, state, request, deletion,
// document data synchronisation and entity. Each handler checks its right itself.
#include "qmk_batch_status_change.h"
#include "qmk_viewbatches_app.h"
#include "varn_JobBatches_Table.h"

#include <webserver/dashboard/qmk_dlg_batchstats.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/qmk_dlg_viewobj_log.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>

#include <cstdio>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Fills the first occurrence of the mark only: "{1}" with "3" turns "¿Desea eliminar {1} lote(s)?"
// into "¿Desea eliminar 3 lote(s)?". Text without the mark comes back unchanged.
std::string Replace(std::string text, const std::string& mark, const std::string& value) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

// The pattern must take two strings and then an int, in that order. The result is cut at 511
// characters, which a very long job or batch name could reach.
std::string Printf(const char* pattern, const std::string& a, const std::string& b, int n) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str(), n);
  return text;
}

// The text is escaped here, so callers pass plain text; batch names with "<" or "&" then show as
// they are.
void Notice(const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(caption, HtmlEscaped(text), webui::StandardButton::Ok);
}

// Any answer other than Yes counts as a refusal.
bool Confirm(const std::string& text) {
  return webui::WMessageBox::show(Loc("Atención"), HtmlEscaped(text),
                                  webui::StandardButton::Yes | webui::StandardButton::Cancel) ==
         webui::StandardButton::Yes;
}

std::string JobKeyOf(const varn_JobBatches_Record& record) { return record.job_name + "@" + record.job_id; }

void LogBatch(const std::string& activity, const std::string& description, const std::string& batch_id) {
  qmk_app& app = App();
  qmv_user::log_user_activity(app.client(), app.user().id(), activity, description, 1, batch_id, "batch", 0);
}

}  // namespace

// Opens just the first of the selected batches. The batch, job text, workspace mode and return
// path are put on the application before OpenCurrentApp is called, so that they are in place for
// whatever it opens. Editors and administrators start in "template_config", everyone else in
// "data_entry". The document filter is cleared so that one left from earlier work does not carry
// over.
void qmk_viewbatches_app::Handle_Batches_Open() {
  if (!grid_) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  qmk_app& app = App();
  const std::string key = records.front().batch_key();
  app.document_filter.clear();
  app.open_batch = qmk_open_batch::Locate(key, app.client());
  app.batch_job_text = JobKeyOf(records.front());
  app.workspace_mode = (app.user().IsEditor() || app.user().IsAdministrator()) ? "template_config" : "data_entry";
  app.return_path = "/Batches";
  app.user().save_param("lastopenedbatch", key);
  app.setInternalPath("/IndexView", false);
  app.OpenCurrentApp("", "");
}

// Uses the first selected row only. The batch is loaded to get its own id for the dialog, and when
// it does not load the handler ends without a message.
void qmk_viewbatches_app::Handle_View_Status() {
  if (!grid_ || !qmk_require_administrator(App())) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  C_Varnex_Batch batch(App().client(), 1, nullptr);
  if (!batch.LoadFast("", JobKeyOf(records.front()), records.front().batch_name)) return;
  qmk_dlg_batchstats dialog(Loc("Estado de los documentos del lote"));
  dialog.ShowDialog(batch.GetGuid());
}

void qmk_viewbatches_app::Handle_View_Log() {
  if (!grid_ || !qmk_require_administrator(App())) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  C_Varnex_Batch batch(App().client(), 1, nullptr);
  if (!batch.LoadFast("", JobKeyOf(records.front()), records.front().batch_name)) return;
  qmk_dlg_viewobj_log dialog(batch.GetGuid(), "Batch log");
  dialog.ShowDialog();
}

// The selection is copied before the dialog opens, so the change applies to the rows selected at
// that moment. The administrator right is asked for again afterwards, because the dialog can stay
// open for a long time and the right may have changed by then.
void qmk_viewbatches_app::Handle_Set_Status() {
  if (!grid_ || !qmk_require_administrator(App())) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  const auto choice = qmk_ask_batch_status();
  if (!choice || !qmk_require_administrator(App())) return;
  Apply_Set_Status(records, *choice);
}

void qmk_viewbatches_app::Apply_Set_Status(const std::vector<varn_JobBatches_Record>& records,
                                           const qmk_batch_status_choice& choice) {
  CNFLogAv log(kProgram, "qmk_viewbatches_app::Apply_Set_Status");
  qmk_app& app = App();
  qmk_progress_scope progress(app, "Progress", "Changing batches status", static_cast<double>(records.size()));
  progress.attach(10);
  for (size_t i = 0; i < records.size(); ++i) {
    // The braces fill qmk_batch_ref by position and all four members are strings, so a swapped
    // pair would still compile and address the wrong batch. The result is not needed: a batch that
    // fails has already shown its message, and the loop goes on.
    qmk_set_batch_status({records[i].job_id, records[i].batch_id, records[i].job_name, records[i].batch_name}, choice);
    if (progress) progress->SetPos(static_cast<int>(i), -1);
  }
  progress.close();
  Refill();
}

// Stops at the first batch that a user holds and sends a single request for it. Unlocked batches
// before it each give a notice: with three rows selected and only the second locked, the user sees
// one notice, one request is made, and the third row is not looked at.
void qmk_viewbatches_app::Handle_Request_Batches() {
  if (!grid_) return;
  qmk_app& app = App();
  for (const auto& record : grid_->SelectedRecords()) {
    const std::string lock_text = record.batch_key();
    std::string session_id, user_name;
    if (app.batch_locked_by_user(lock_text, session_id, user_name)) {
      app.RequestBatch(session_id, user_name, lock_text, 1);
      return;
    }
    Notice(Loc("Atención"), qmk_fill_text(Loc("El lote '%s' no esta bloqueado por un usuario"), {record.batch_name}));
  }
}

// The right to delete is checked before the question and again after it, since time passes while
// the question is open. Batches are then deleted one by one, and the list is refilled at the end
// even after a cancellation, because some rows may already be gone.
void qmk_viewbatches_app::Handle_Delete_Batches() {
  if (!grid_ || !MayDelete()) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  if (!Confirm(Replace(Loc("¿Desea eliminar {1} lote(s)?"), "{1}", std::to_string(records.size())))) return;
  if (!MayDelete()) return;
  qmk_app& app = App();
  qmk_progress_scope progress(app, Loc("Progreso"), Loc("Borrando lote(s)"), static_cast<double>(records.size()), true);
  // The flag is a member and keeps its value from an earlier run, so it must be cleared before the
  // loop tests it.
  delete_cancelled_ = 0;
  if (progress) progress->canceled().connect([this] { delete_cancelled_ = 1; });
  // Cancelling takes effect between batches: the one in progress is finished, and those already
  // deleted stay deleted.
  for (size_t i = 0; i < records.size() && !delete_cancelled_; ++i) {
    if (progress) {
      progress->SetPos(static_cast<int>(i), -1);
      progress->SetText(qmk_fill_text(Loc("Borrando lote %s"), {records[i].batch_name}));
    }
    DeleteBatch(records[i]);
  }
  progress.close();
  Refill();
}

// Deletes the batch itself first and its database row second, so a refused deletion leaves both in
// place. When the load fails because the batch or its job does not exist, there is nothing else to
// delete and the row alone is removed.
void qmk_viewbatches_app::DeleteBatch(const varn_JobBatches_Record& record) {
  qmk_app& app = App();
  C_Varnex_Batch batch(app.client(), 1, nullptr);
  if (batch.LoadFast("", JobKeyOf(record), record.batch_name)) {
    // Delete takes the check-out: a batch another session or server holds stays.
    if (batch.Delete())
      qmk_batch::remove_batch(app.client(), batch.GetGuid(), app.user().id());
    else
      Notice("Delete batch", Replace("Sorry, can't delete batch {1}", "{1}", record.batch_name));
    return;
  }
  const int error = batch.GetLastLoadError();
  // This path uses the id from the list row, because a batch that did not load cannot supply its
  // own.
  if (error == C_Varnex_Batch::load_not_found || error == C_Varnex_Batch::load_no_job)
    qmk_batch::remove_batch(app.client(), record.batch_id, app.user().id());
  else  // a folder that does not load keeps its row, or the folder would be orphaned
    Notice("Delete batch", Replace("Sorry, can't delete batch {1}", "{1}", record.batch_name));
}

// Works through the selected batches after a confirmation, with the administrator right checked on
// both sides of it. Each batch is loaded in full, logged and then synchronised. One that does not
// load is logged and reported, and the loop continues with the next.
void qmk_viewbatches_app::Handle_Batches_Sync_Data() {
  if (!grid_ || !qmk_require_administrator(App())) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  char question[256];
  std::snprintf(question, sizeof question, Loc("¿Desea sincronizar %d lote(s)?").c_str(),
                static_cast<int>(records.size()));
  if (!Confirm(question) || !qmk_require_administrator(App())) return;
  qmk_app& app = App();
  const qmk_progress_scope progress(app, "Progress", "Sync batches", static_cast<double>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    if (progress) {
      progress->SetPos(static_cast<int>(i), static_cast<int>(records.size()));
      progress->SetText("Loading batch " + records[i].batch_name);
    }
    C_Varnex_Batch batch(app.client(), 1, nullptr);
    if (!batch.Load(JobKeyOf(records[i]), records[i].batch_name, 0, 1, "")) {
      // The log entry takes the row's id here, as the batch has not loaded; the entry for a loaded
      // batch below uses the batch's own id.
      LogBatch("BatchDBSync", "Error loading batch", records[i].batch_id);
      Notice("Sync batch", Replace("Sorry, can't synchronize batch {1}", "{1}", records[i].batch_name));
      continue;
    }
    const std::string text = Printf("Synchronizing batch %s/%s (%d documents)", batch.GetJobName(),
                                    batch.GetBatchName(), batch.GetFS().get_item_count());
    // Logged before the synchronisation starts, so the entry records the attempt and the number of
    // documents, not a successful end.
    LogBatch("BatchDBSync", text, batch.GetGuid());
    if (progress) progress->SetText(text);
    batch.db_sync_batch();
  }
}

// Offers the user's own entities after an empty first entry that stands for no entity. The choice
// is read back by position, not by text, because the text may also hold the entity's name in
// brackets.
void qmk_viewbatches_app::Handle_Set_Entity() {
  if (!grid_ || !MayChangeEntity()) return;
  const auto records = grid_->SelectedRecords();
  if (records.empty()) return;
  std::vector<std::string> ids, names;
  qmv_user::get_user_entities_list(App().client(), App().user(), ids, names);
  webui::WPushButton* change = nullptr;
  auto dialog = qmk_choice_dialog(Loc("Seleccionar nueva entidad"), Loc("Cambiar"), change);
  auto* entities = dialog->contents()->addNew<webui::WComboBox>();
  entities->setObjectName("batches_new_entity");
  entities->addItem("");
  // The names may be fewer than the ids or empty; the id is then shown alone.
  for (size_t i = 0; i < ids.size(); ++i)
    entities->addItem(i < names.size() && !names[i].empty() ? ids[i] + " (" + names[i] + ")" : ids[i]);
  webui::WDialog* raw = dialog.get();
  change->clicked().connect([raw] { raw->accept(); });
  if (dialog->exec() != webui::DialogCode::Accepted) return;
  const int chosen = entities->currentIndex();
  // Only an entity of the user's own list (or none) can be chosen.
  if (chosen < 0 || chosen > static_cast<int>(ids.size())) return;
  // The empty entry shifts the list by one: with two entities the box has three items, and index 2
  // means ids[1].
  Apply_Set_Entity(records, chosen == 0 ? std::string() : ids[static_cast<size_t>(chosen - 1)]);
}

void qmk_viewbatches_app::Apply_Set_Entity(const std::vector<varn_JobBatches_Record>& records,
                                           const std::string& entity) {
  CNFLogAv log(kProgram, "qmk_viewbatches_app::Apply_Set_Entity");
  qmk_app& app = App();
  qmk_progress_scope progress(app, "Progress", "Changing entity", static_cast<double>(records.size()));
  progress.attach(10);
  int refused = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    // Only a result of 0, a refusal by the job's configuration, is counted for the summary below.
    // A result of -1 has already been reported for its batch, so counting it would report it twice
    // and give the wrong reason.
    if (SetEntityOfBatch(records[i], entity, entity) == 0) ++refused;
    if (progress) progress->SetPos(static_cast<int>(i), -1);
  }
  progress.close();
  if (refused > 0)
    Notice(
        Loc("Cambiar entidad"),
        Replace(Loc("{1} lotes no han podido fijar a entidad nula porque no lo permite la configuración del trabajo"),
                "{1}", std::to_string(refused)));
  Refill();
}

// Returns 1 when the entity was changed, 0 when the job does not permit an empty entity, and -1
// when the batch does not load. "choice" is used only in the status text, while "entity" is the
// value stored.
int qmk_viewbatches_app::SetEntityOfBatch(const varn_JobBatches_Record& record, const std::string& entity,
                                          const std::string& choice) {
  qmk_app& app = App();
  C_Varnex_Batch batch(app.client(), 1, nullptr);
  if (!batch.Load(JobKeyOf(record), record.batch_name, 0, 1, "")) {
    Notice("Change entity", Replace("Sorry, can't change entity to batch {1}", "{1}", record.batch_name));
    return -1;
  }
  app.AddStatusText(
      Replace(Replace(Loc("Fijando entidad {1} al lote {2}"), "{1}", choice), "{2}", batch.GetBatchName()), 0, 0);
  std::string force;
  qmk_job::get_param(app.client(), batch.GetJob()->GetGuid(), "input_force_entity_batches", force, "0");
  // Whether an entity is required depends on the job, which is known only once the batch is
  // loaded. Returning here, before anything is set, leaves the batch unsaved and unchanged. With
  // the parameter at its default "0", an empty entity is accepted.
  if (entity.empty() && force == "1") return 0;
  batch.SetEntityID(entity);
  batch.SetEdited(1);
  batch.Save("");
  // The database gets the entity as the batch now holds it, after the batch itself has been saved.
  qmk_batch::set_entity(app.client(), app.user().id(), batch.GetGuid(), batch.GetBatchEntityID());
  return 1;
}
