/*
 * Exports the batches that are ready and, at long intervals, archives old ones. Each of the two
 * stages gets its own connected client from Prepare and does nothing when that is null. An export
 * claims the batch's row, loads the batch, runs the export, saves and syncs it, and only then
 * records the result; a batch marked for deletion goes last. Only the archive counter is carried
 * from one pass to the next.
 */
#include "OutputServerPass.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "../SleepingText.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/db/DbTransaction.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/log/CoreLog.h>
#include <core/ocr/CBatch_processing.h>
#include <core/util/C_PreciseTimer.h>

#include <chrono>
#include <iostream>
#include <map>
#include <thread>

void OutputServerPass::RunPass() {
  std::cout << "\r\n";
  DoTheJob();
  // The counter starts at 9999, so the first pass archives; it is then set to 0 and raised to 1
  // below. The next check comes when a pass begins with 3601.
  if (archive_counter_ > kPassesPerArchiveCheck) {
    CheckBatchesToArchive();
    archive_counter_ = 0;
  }
  ShowSleeping(context_);
  std::cout << "\r\n" << std::flush;
  ++archive_counter_;
}

void OutputServerPass::Show(PassClient& pass, const char* method, const std::string& text) {
  pass.client().AddStatusText(text, 0, 0);
  // The file and line written here are those of this helper for each message, so the method name
  // is what tells the callers apart in the trace.
  CNFLogAv(std::string(context_.profile.build_name) + ".exe", method)
      .syslog(__FILE__, __LINE__, CNFLogAv::kInformation, text);
}

// There is no document transfer server on this platform: a station that asks for one
// cannot run its passes.
std::unique_ptr<PassClient> OutputServerPass::Prepare(const char* method) {
  auto pass = std::make_unique<PassClient>(context_);
  pass->LoadConfiguration();
  // This is tested before connecting, since the values come from the configuration just loaded and
  // a refused station needs no database.
  if (pass->client().GetConfigValue("dts_startmode") == "true") {
    const std::string host = pass->client().GetConfigValue("dts_host");
    Show(*pass, method,
         host.empty() ? "Invalid DTS parameters (dts_startmode = true but no dts_host), please check parameters."
                      : "DTS server [" + host + "] not available.\r\n");
    return nullptr;
  }
  if (!pass->Connect()) {
    Show(*pass, method, "Error connecting to main qmv database\n");
    return nullptr;
  }
  return pass;
}

// One client serves the whole list, which is read once. The stop event is looked at between
// batches, so an export that has begun is left to end or to be cancelled by its own processing.
void OutputServerPass::DoTheJob() {
  std::unique_ptr<PassClient> pass = Prepare("DoTheJob");
  if (!pass) return;
  std::vector<qmk_batch_entry> list;
  if (!qmk_batch::get_ready_to_export_batch_list(pass->client(), pass->user(), list)) return;
  for (const qmk_batch_entry& entry : list) {
    if (context_.stop_event.IsSet()) break;  // the rest waits for the next run
    Show(*pass, "DoTheJob",
         "\nPreparing batch:\n\t\"" + entry.batch_name + "\"\n\ton Job\n\t\"" + entry.job_name +
             "\"\n\tfor exporting\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ExportBatch(entry, *pass);
  }
}

// The lock on the files is tested first, so a batch in use elsewhere is skipped with its row
// untouched. After the claim, a failed load writes an error state, while a stopped or unsaved
// export gives the claim back.
void OutputServerPass::ExportBatch(const qmk_batch_entry& entry, PassClient& pass) {
  C_My_vnclient& client = pass.client();
  const char* method = "ExportBatch";
  C_PreciseTimer timer(true);
  C_Varnex_Batch batch(client, 0, nullptr);
  const std::string& name = entry.batch_name;
  if (C_Varnex_Batch::IsLockedFS(client, entry.JobKey(), name)) {
    Show(pass, method, "\tBatch \"" + name + "\"is locked tor another user or service\n");
    return;
  }
  // The claim comes before the load, so the batch is opened only once its row is held for this
  // run.
  if (!qmk_batch::lock_batch_for_processing(client, entry.batch_id, "toexport")) {
    Show(pass, method, "\tIgnore batch \"" + name + "\" (can't be locked for processing)\n");
    return;
  }
  Show(pass, method, "\tBatch Looked \"" + name + "\"\n");
  if (!batch.Load(entry.JobKey(), name, 0, 1, "")) {
    Show(pass, method,
         "\tError loading process batch \"" + name + "\", the batch is in export_error_status status!!\n");
    // The activity is logged only when the error state was written, so it does not report a state
    // that the row lacks.
    if (qmk_batch::set_exported_status(client, entry.batch_id, "export_error_status", batch.batch_documents(),
                                       batch.batch_images(), batch.batch_errors(), batch.batch_toconfig()))
      pass.Log("BatchExported with errors", "", 1, entry.batch_id, "batch", timer.GetTimeInSeconds());
    return;
  }
  Show(pass, method,
       "\tBatch loaded \"" + name + "\": " + std::to_string(batch.batch_documents()) + " documents, " +
           std::to_string(batch.batch_images()) + " images\n");
  CBatch_processing processing(client);
  AttachPassCallbacks(processing, context_, client);
  processing.export_batch(&batch, nullptr, 1);
  std::map<std::string, int> by_status;
  batch.UpdateCounters(by_status);
  // The order of the tests matters: a cancelled export is neither saved nor synced here, and a
  // failed save stops before the sync, so the rows do not run ahead of the files.
  if (processing.result_status() == "cancelled" || !batch.Save("") || !batch.db_sync_batch()) {
    // Stopped, or its files and rows could not be written: the batch waits for the next run.
    const std::string reason = processing.result_status() == "cancelled" ? "stopped" : batch.GetLastErrorText();
    const std::string text = "\tBatch \"" + name + "\" not exported (" + reason + "), it waits for the next run\n";
    Show(pass, method, text);
    // Show has already traced this text as information; this second entry carries it as an error.
    CNFLogAv(std::string(context_.profile.build_name) + ".exe", method)
        .syslog(__FILE__, __LINE__, CNFLogAv::kError, text);
    // Without the release the batch would stay claimed, and the next run could not take it.
    qmk_batch::release_claim(client, entry.batch_id);
    return;
  }
  // Stopped before the bookkeeping, so the recorded time covers the claim, load, export and save
  // but not the writing of the state and activities.
  timer.StopTimer();
  // A result other than 1 counts as a failed export, and this text then also selects the activity
  // in RecordExport and the closing message.
  const std::string state = batch.GetExportResult() == 1 ? "exported" : "export_error_status";
  RecordExport(pass, entry.batch_id, batch, state, timer.GetTimeInSeconds());
  Show(pass, method,
       state == "exported"
           ? "\tBatch exported \"" + name + "\" in " + timer.GetDurationString() + "\n"
           : "\tBatch \"" + name + "\" not exported, it is in export_error_status status (see its export report)\n");
  // The job's "DELETEBATCH" export task: a batch left empty goes.
  if (batch.IsMarkedForDeletion() && batch.Delete()) {
    // The row is removed only after Delete has succeeded; a batch that could not be deleted keeps
    // its row and stays visible.
    qmk_batch::remove_batch(client, entry.batch_id, "");
    pass.Log("BatchDeleted", "Batch was deleted after its export", 5, entry.batch_id, "batch", 0);
  }
}

// The export state and its activities are written in one transaction: a stop between them
// would leave an exported batch without its activities, and no later run would add them.
void OutputServerPass::RecordExport(PassClient& pass, const std::string& batch_id, C_Varnex_Batch& batch,
                                    const std::string& state, double seconds) {
  CoreGuard("OutputServerPass::RecordExport", [&] {
    C_My_vnclient& client = pass.client();
    DbTransaction transaction(client.db());
    // The state is written first, and a failure here or in one of the two logs below returns
    // before the commit, so the state and its activities stand or fall together.
    if (!qmk_batch::set_exported_status(client, batch_id, state, batch.batch_documents(), batch.batch_images(),
                                        batch.batch_errors(), batch.batch_toconfig()))
      return 0;
    const std::string text = BatchCountersText(batch.GetName(), batch.batch_documents(), batch.batch_images(),
                                               batch.batch_errors(), batch.batch_toconfig());
    // The activity is logged twice, under the batch with the counters as text and under the job
    // with none; both carry the same run time.
    const std::string activity = state == "exported" ? "BatchExported" : "BatchExported with errors";
    if (!pass.Log(activity, text, 5, batch_id, "batch", seconds) ||
        !pass.Log(activity, "", 5, batch.GetJob()->GetGuid(), "job", seconds))
      return 0;
    transaction.Commit();
    return 1;
  });
}

void OutputServerPass::CheckBatchesToArchive() {
  std::unique_ptr<PassClient> pass = Prepare("CheckBatchesToArchive");
  if (!pass) return;
  std::vector<std::string> jobs;
  qmk_job::get_jobs_list(pass->client(), jobs);
  for (const std::string& job_id : jobs) {
    std::vector<qmk_batch_entry> list;
    qmk_batch::get_to_archive_batch_list(pass->client(), job_id, list);
    // The setting belongs to the job, so it is read once for all its batches. It defaults to "1":
    // a job that does not set it has snapshots taken, and only another value turns them off.
    std::string snapshot;
    qmk_job::get_param(pass->client(), job_id, "job_flow_deleteoldbatchessnapshot", snapshot, "1");
    for (const qmk_batch_entry& entry : list) ArchiveBatch(entry, *pass, snapshot == "1");
  }
}

// The steps run from harmless to final: load, snapshot if asked, delete, then remove the row. A
// failure in the load or the snapshot returns before anything is deleted.
void OutputServerPass::ArchiveBatch(const qmk_batch_entry& entry, PassClient& pass, bool snapshot) {
  const char* method = "CheckBatchesToArchive";
  Show(pass, method, "Archiving batch: " + entry.job_name + "/" + entry.batch_name + "\n");
  C_PreciseTimer timer(true);
  C_Varnex_Batch batch(pass.client(), 0, nullptr);
  // An exported batch is closed to writing: it is opened read-only, and Delete checks it out.
  bool loaded = batch.Load(entry.JobKey(), entry.batch_name, 0, 1, "");
  // Only the closed state earns a second attempt; after another load error the batch is left as it
  // is.
  if (!loaded && batch.GetLastLoadError() == C_Varnex_Batch::load_closed)
    loaded = batch.Load(entry.JobKey(), entry.batch_name, 1, 1, "");
  if (!loaded) {
    Show(pass, method, "\tError loading process batch, the batch cannot be archived!!\n");
    return;
  }
  if (snapshot) {
    // Once the batch is deleted no snapshot can be taken of it, so a failed one must end the
    // archiving here.
    if (!batch.TakeSnapShot()) {
      pass.Log("", "Error building batch snapshot", 5, entry.job_id, "job", timer.GetTimeInSeconds());
      Show(pass, method, "\tError taking batch snapshot, the batch cannot be archived!!\n");
      return;
    }
    pass.Log("BatchSnapShot", "Batch SnapShot taken due archive configuration", 5, entry.job_id, "job",
             timer.GetTimeInSeconds());
  }
  // The row goes only after the deletion succeeded. Either outcome is logged under the job, whose
  // id outlives the batch.
  if (batch.Delete()) {
    qmk_batch::remove_batch(pass.client(), entry.batch_id, "");
    pass.Log("BatchDeleted", "Batch was deleted due archive configuration", 5, entry.job_id, "job",
             timer.GetTimeInSeconds());
  } else {
    pass.Log("BatchDeleteError", "Error deleting batch", 5, entry.job_id, "job", timer.GetTimeInSeconds());
  }
}
