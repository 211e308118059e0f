/*
 * Runs the batches listed for processing one after another, passing over those still in their
 * delay. ProcessBatch opens and claims a batch, has it processed, and sets the new document states
 * in memory. SaveAndSync then brings them to files and rows, and only after that is the end of the
 * run recorded and made known. A batch that is empty, stopped or not savable leaves this path
 * early and gives its claim back. One client and its connection serve the whole pass.
 */
#include "ProcessingServerPass.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "ProcessingDelay.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/qmk_doc.h>
#include <core/db/DbTransaction.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_doctype.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/log/CoreLog.h>
#include <core/ocr/CBatch_processing.h>
#include <core/util/C_PreciseTimer.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

constexpr int kHotFolderUserBatch = 2003;

std::string JobParam(PassClient& pass, const std::string& job_id, const std::string& key,
                     const std::string& default_value) {
  std::string value;
  qmk_job::get_param(pass.client(), job_id, key, value, default_value);
  return value;
}

// mktime reads the fields as local time. With -1 it decides itself whether daylight saving
// applies; a wrong flag could shift the batch's age, and so its delay, by an hour. The stamp is
// taken by value because mktime rewrites its argument.
std::chrono::system_clock::time_point TimeOf(std::tm stamp) {
  stamp.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&stamp));
}

bool WaitsForProcessing(const std::string& status) { return status == "toreprocess" || status == "toprocess"; }

}  // namespace

void ProcessingServerPass::RunPass() {
  std::cout << "\r\n";
  DoTheJob();
  context_.Show("Sleeping Service (" + std::to_string(context_.client.GetActiveCores()) + " active cores)");
  std::cout << "\r\n" << std::flush;
}

// The list is read once for the pass. A delayed batch costs a second's pause and is tested again
// in a later pass; the stop event is checked before each batch, so no new one begins after it.
void ProcessingServerPass::DoTheJob() {
  PassClient pass(context_);
  pass.LoadConfiguration();
  if (!pass.Connect()) {
    pass.client().AddStatusText("Error connecting to main qmv database (CreateAdoDBConnection)\n", 0, 0);
    return;
  }
  pass.client().AddStatusText("Connected to qmv database\r", 0, 0);
  std::vector<qmk_batch_entry> list;
  if (!qmk_batch::get_for_process_batch_list(pass.client(), pass.user(), list)) return;
  for (const qmk_batch_entry& entry : list) {
    if (context_.stop_event.IsSet()) break;  // the rest waits for the next run
    if (IsDelayed(pass, entry)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      continue;
    }
    pass.client().AddStatusText("\nPreparing batch:\n\t\"" + entry.batch_name + "\"\n\ton Job\n\t\"" + entry.job_name +
                                    "\"\n\tfor processing\n",
                                0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ProcessBatch(entry, pass);
  }
}

bool ProcessingServerPass::IsDelayed(PassClient& pass, const qmk_batch_entry& entry) {
  const std::string delay = JobParam(pass, entry.job_id, "job_flow_processing_delay", "0");
  // A batch in "reprocess_delay" waits whatever the job's switch says, a "created" one only when
  // the switch is "1". Batches in other states are processed at once.
  if (entry.status != "reprocess_delay" && !(entry.status == "created" && delay == "1")) return false;
  const int minutes =
      ProcessingDelay::DelayMinutes(JobParam(pass, entry.job_id, "job_flow_processing_delay_min", "15"));
  const auto stamp = TimeOf(entry.time_stamp);
  const auto now = std::chrono::system_clock::now();
  // With 15 minutes set, a batch stamped 14:20 ago has 14 elapsed minutes and is held with
  // "00:00:40 left". The last quarter second is rounded up, so the time left is positive whenever
  // the batch is held. A stamp in the future gives a negative age and also waits.
  if (minutes <= ProcessingDelay::ElapsedMinutes(stamp, now)) return false;
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::minutes(minutes) - (now - stamp));
  pass.client().AddStatusText("\nBatch:\n\t\"" + entry.batch_name + "\"\n\ton Job\n\t\"" + entry.job_name +
                                  "\"\n\t**** delayed, " + FormatTimeLeft(left) + "\n",
                              0, 0);
  return true;
}

// The load comes before the claim here, because the id on disk must be compared with the row
// first. Until the claim, a return leaves the row alone, except for a batch that is parked. After
// it, the early ends release the claim, and a finished run replaces it with the run's final state.
void ProcessingServerPass::ProcessBatch(const qmk_batch_entry& entry, PassClient& pass) {
  C_My_vnclient& client = pass.client();
  C_PreciseTimer timer(true);
  C_Varnex_Batch batch(client, 0, nullptr);
  if (C_Varnex_Batch::IsLockedFS(client, entry.JobKey(), entry.batch_name)) {
    client.AddStatusText("\tBatch \"" + entry.batch_name + "\"is locked\n", 0, 0);
    return;
  }
  if (!batch.Load(entry.JobKey(), entry.batch_name, 0, 1, "")) {
    client.AddStatusText("\tError loading process batch, ignoring!!\n", 0, 0);
    return;
  }
  // The files are found by job and batch name, the row by its id. When the ids differ, the run
  // would write one batch's results to another's row, so the row is parked and the files are not
  // processed.
  if (batch.GetGuid() != entry.batch_id) {
    qmk_batch::set_status(client, entry.job_id, entry.batch_id, batch.GetBatchName(), "parked",
                          client.current_user_id(), entry.FurtherText());
    pass.Log("BatchParked", "Database ID differs from disk ID", 5, entry.batch_id, "batch", 0);
    return;
  }
  if (!qmk_batch::lock_batch_for_processing(client, entry.batch_id, "toprocess")) {
    client.AddStatusText("\tIgnore batch (can't be locked for processing)\n", 0, 0);
    return;
  }
  // The open batch follows its row, so that its saves and syncs keep the claim's state.
  batch.SetStatus("in_process");
  client.AddStatusText("\tBatch Looked\n", 0, 0);
  client.AddStatusText("\tBatch loaded: " + std::to_string(batch.batch_documents()) + " documents, " +
                           std::to_string(batch.batch_images()) + " images\n",
                       0, 0);
  // Tested after the claim, so that EndEmpty writes its final state to a batch this run holds.
  if (batch.GetFS().get_item_count() == 0) {
    EndEmpty(pass, batch);
    return;
  }
  CBatch_processing processing(client);
  AttachPassCallbacks(processing, context_, client);
  // The engine has to be chosen before the run starts; a job without the setting keeps it off.
  if (JobParam(pass, batch.GetJob()->GetGuid(), "idr_advanced_engine", "0") == "1") batch.ActivateAdvIDR();
  client.SetCurProcessName("Varn_proc_server");
  // Cleared so that the status read after the run can only come from this run.
  processing.clear_result_status();
  processing.process_batch(&batch, nullptr, 1, "");
  const std::string result = processing.result_status();
  // This must come before the steps below, which would give the documents of a half-read batch
  // their final states. The sync follows only a successful save, but the claim is released either
  // way.
  if (result == "cancelled") {
    // Stopped half way: what was read is kept, the batch waits for the next run as listed.
    if (batch.Save("")) batch.db_sync_batch();
    qmk_batch::release_claim(client, entry.batch_id);
    client.AddStatusText("\tBatch processing stopped, the batch waits for the next run\n", 0, 0);
    return;
  }
  // Batches listed for reprocessing skip this even when the job asks for it, so their documents
  // are not marked "system_indexed" again.
  if (entry.status != "reprocess" && entry.status != "reprocess_delay" && batch.GetJob()->POSTPROC_SETASINDEX) {
    SetAsIndexed(entry, pass, batch);
  }
  // The documents' new states reach their rows with the sync after the save, so a save that
  // fails leaves files and rows as they were.
  varn_fs& fs = batch.GetFS();
  // This runs after SetAsIndexed and so works from the states set there; an empty answer keeps the
  // document's state. When the run asked for a delayed reprocess, the documents are left to
  // RecordRunEnd, which puts the waiting ones back in line.
  if (result != "reprocess_delay") {
    for (int i = 0; i < fs.get_item_count(); ++i) {
      varn_item* document = fs.get_item(i);
      const std::string next = qmk_doc::state_after_processing(pass.client(), batch, *document);
      if (!next.empty()) document->set_FieldValue("doc_status", next, 0);
    }
  }
  timer.StopTimer();
  // The run's end may be recorded only once the files and rows hold its results. After a failure
  // the claim is already released and the error shown, so there is nothing left to do here.
  if (!SaveAndSync(pass, batch)) return;
  SetRunStatus(pass, batch, result, timer.GetTimeInSeconds());
  processing.clear_result_status();
  client.AddStatusText("\tBatch processed in " + timer.GetDurationString() + "\n", 0, 0);
}

void ProcessingServerPass::SetAsIndexed(const qmk_batch_entry& /*entry*/, PassClient& pass, C_Varnex_Batch& batch) {
  const C_Varnex_Job& job = *batch.GetJob();
  // With this option set, batches of origin 2003 keep their document states, and the activity
  // logged here says why.
  if (job.POSTPROC_SETASINDEX_OMIT_USER_BATCHES && batch.GetOrigin() == kHotFolderUserBatch) {
    pass.Log("BatchProcessing",
             "Warning: post_process_SETASINDEX is not set to TRUE, it is omitting hotfolder user batches", 1,
             batch.GetGuid(), "batch", 0);
    return;
  }
  pass.Log("BatchProcessing", "Warning: post_process_SETASINDEX is set to TRUE", 1, batch.GetGuid(), "batch", 0);
  // The results are stored with the states the processing gave before those are overwritten. The
  // new states stay in memory until ProcessBatch saves again.
  batch.Save("");
  batch.db_sync_batch();
  varn_fs& fs = batch.GetFS();
  for (int i = 0; i < fs.get_item_count(); ++i) {
    varn_item* item = fs.get_item(i);
    // With this option a document is marked only when it has a type, the type's status can be
    // read, and that status is "configured". Without it each document is marked.
    if (job.POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED) {
      const std::string type_id = item->get_FieldValue("shared_type_id");
      std::string status;
      if (type_id.empty() || !qmk_doctype::get_type_status(pass.client(), type_id, status) || status != "configured")
        continue;
    }
    item->set_FieldValue("doc_status", "system_indexed", 0);
  }
}

// A batch of no documents (its files were all refused) has nothing to process or to export:
// it ends in "processing_error", and its activity and the status text say why.
void ProcessingServerPass::EndEmpty(PassClient& pass, C_Varnex_Batch& batch) {
  const std::string reason = "The batch holds no documents";
  // Set before the save, so that the save and sync carry the final state. If they fail,
  // SaveAndSync has released the claim and no activity is written for a state that was not stored.
  batch.SetStatus("processing_error");
  if (!SaveAndSync(pass, batch)) return;
  qmk_batch::release_claim(pass.client(), batch.GetGuid());  // the claim ends, the state stays
  pass.Log("BatchProcessingError", reason, 1, batch.GetGuid(), "batch", 0);
  const std::string text =
      "\tBatch \"" + batch.GetBatchName() + "\" not processed: " + reason + ", it is in processing_error status\n";
  pass.client().AddStatusText(text, 0, 0);
  CNFLogAv(context_.profile.build_name, "ProcessBatch").syslog(__FILE__, __LINE__, CNFLogAv::kError, text);
}

// The sync is tried only after a good save. On failure this method also gives up the claim, so a
// caller that gets false must return without writing to the batch or releasing it again.
bool ProcessingServerPass::SaveAndSync(PassClient& pass, C_Varnex_Batch& batch) {
  if (batch.Save("") && batch.db_sync_batch()) return true;
  const std::string text = "\tError saving processed batch \"" + batch.GetBatchName() + "\" (" +
                           batch.GetLastErrorText() + "), the batch waits for the next run\n";
  pass.client().AddStatusText(text, 0, 0);
  CNFLogAv(context_.profile.build_name, "ProcessBatch").syslog(__FILE__, __LINE__, CNFLogAv::kError, text);
  qmk_batch::release_claim(pass.client(), batch.GetGuid());
  return false;
}

void ProcessingServerPass::SetRunStatus(PassClient& pass, C_Varnex_Batch& batch, const std::string& result,
                                        double seconds) {
  // Recipients are told, and the batch's stage is checked, only after the transaction was
  // committed; an end that was not recorded is not announced.
  if (!RecordRunEnd(pass, batch, result, seconds)) return;
  batch.OnBatchProcessed_Recipients("");
  qmk_batch::check_batch_stage(pass.client(), batch, qmv_user::kSystemUserId, 1);
}

// The run's end and its activities are written in one transaction: a stop between them would
// leave a processed batch without its activities, and no later run would add them.
bool ProcessingServerPass::RecordRunEnd(PassClient& pass, C_Varnex_Batch& batch, const std::string& result,
                                        double seconds) {
  // The function yields 1 only after the commit. A failed write returns 0 before it, and the
  // comparison at the end turns that into the false that stops SetRunStatus.
  return CoreGuard("ProcessingServerPass::RecordRunEnd", [&] {
           C_My_vnclient& client = pass.client();
           const std::string id = batch.GetGuid();
           DbTransaction transaction(client.db());
           bool ok = false;
           if (result == "reprocess_delay") {
             ok = pass.Log("BatchStatusChange", "reprocess_delay", 1, id, "batch", 0) &&
                  qmk_batch::set_reprocess_status(client, id, qmv_user::kSystemUserId, 1);
             varn_fs& fs = batch.GetFS();
             for (int i = 0; i < fs.get_item_count(); ++i) {
               varn_item* item = fs.get_item(i);
               // Only documents still waiting are sent round again; those in other states keep
               // their result. The sync has already run by now, so each changed state is also
               // written to the document's row directly.
               if (!WaitsForProcessing(item->get_FieldValue("doc_status"))) continue;
               item->set_FieldValue("doc_status", "toreprocess", 0);
               item->set_FieldValue("sys_processed", "false", 0);
               batch.db_set_document_status(item, "toreprocess");
             }
           } else {
             ok = pass.Log("BatchStatusChange", "processed", 1, id, "batch", 0) &&
                  qmk_batch::set_processed_status(client, id, batch.batch_documents(), batch.batch_images(),
                                                  batch.batch_errors(), batch.batch_toconfig());
           }
           if (!ok) return 0;
           const std::string text = BatchCountersText(batch.GetName(), batch.batch_documents(), batch.batch_images(),
                                                      batch.batch_errors(), batch.batch_toconfig());
           // Both branches meet here, so a run that ends in "reprocess_delay" is logged as
           // processed too. A single document error is enough to select the first name. This
           // outcome entry carries 0 seconds; the run time stands in the entries for the batch and
           // the job.
           const char* outcome = batch.batch_errors() > 0 ? "BatchProcessedWithErrors" : "BatchProcessedWithoutErrors";
           if (!pass.Log("BatchProcessed", text, 5, id, "batch", seconds) ||
               !pass.Log("BatchProcessed", text, 1, batch.GetJob()->GetGuid(), "job", seconds) ||
               !pass.Log(outcome, text, 5, id, "batch", 0))
             return 0;
           transaction.Commit();
           return 1;
         }) != 0;
}
