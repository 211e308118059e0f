// The processing and output servers at work on one station: each test writes a station (its
// jobs, batches and database on SQLite or on the PostgreSQL of the test run) through the
// core, starts the server programs on it in console mode on free ports and reads back what
// they did: states, files, activities and progress rows. Pages are small generated pages (a
// few lines at 150 dpi); the servers read them with two active cores.

#include "BatchServerStation.h"

#include <core/batch/qmk_batch.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/files/AtomicFile.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

namespace {

class BatchPassServerTest : public BatchServerStationTest {};

TEST_P(BatchPassServerTest, ACreatedBatchIsProcessedThenExportedWithItsReport) {
  const std::string id = MakeBatch(kJob, "Lote 1", 2, 2, "created");
  {
    auto server = Start(VARN_PROC_SERVER);
    ASSERT_TRUE(WaitForState(id, "ready_to_export")) << server->Output();
    ASSERT_TRUE(WaitForCheckIns());
    // Its Tesseract readers run with one OpenMP thread each.
    std::string environment = ReadWholeFile("/proc/" + std::to_string(server->pid()) + "/environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    EXPECT_NE(environment.find("\nOMP_THREAD_LIMIT=1\n"), std::string::npos);
    // The pass ends on the console after the batch's last status.
    EXPECT_FALSE(server->WaitForOutput("Sleeping Service \\(2 active cores\\)").empty()) << server->Output();
    const std::string out = server->Output();
    for (const char* text :
         {"Connected to qmv database\r", "\nPreparing batch:\n\t\"Lote 1\"\n\ton Job\n\t\"Facturas\"",
          "\tBatch Looked\n", "\tBatch loaded: 2 documents, 4 images\n", "Steep 1/2 (Item 4/4): OCR",
          "\tBatch processed in 00:00:", "Sleeping Service (2 active cores)"})
      EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  }
  C_Varnex_Batch processed(*client_, 0, nullptr);
  varn_fs& fs = Open(processed, kJob, "Lote 1")->GetFS();
  ASSERT_EQ(fs.page_count(), 4);
  for (int d = 0; d < fs.get_item_count(); ++d) {
    EXPECT_EQ(fs.get_item(d)->get_FieldValue("doc_status"), "processed");
    for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p) {
      varn_item* page = fs.get_item(d)->get_item(p);
      EXPECT_EQ(page->get_FieldValue("OCR"), "tesseract");
      EXPECT_NE(ReadWholeFile(page->get_WordsFile()).find("Proveedor"), std::string::npos);
    }
  }
  EXPECT_EQ(DocStates(id), (std::map<std::string, int>{{"processed", 2}}));
  EXPECT_EQ(Activities("BatchProcessed", id), 1);
  EXPECT_EQ(Activities("BatchProcessed", JobId(kJob)), 1);
  EXPECT_EQ(Activities("BatchProcessedWithoutErrors", id), 1);
  EXPECT_EQ(Activities("BatchStatusChange", id), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_process_monitor WHERE batch_id = :p0 AND item = :p1", {id, "2-2;4-4"}),
            1);

  auto output = Start(VARN_OUT_SERVER);
  ASSERT_TRUE(WaitForState(id, "exported")) << output->Output();
  // The activities follow the state.
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchExported", JobId(kJob)) == 1; }));
  EXPECT_EQ(Activities("BatchExported", id), 1);
  const auto reports = Files(folder_ / "jobs" / kJob / "Reports" / "Lote 1", "_Report.xml");
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadWholeFile(reports[0]);
  EXPECT_EQ(report.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(report.find("result=\"1\""), std::string::npos) << report;
  EXPECT_EQ(DocStates(id), (std::map<std::string, int>{{"exported", 2}}));
  EXPECT_FALSE(output->WaitForOutput("\tBatch exported \"Lote 1\" in ").empty()) << output->Output();
}

// The delay holds a created batch back only when the job asks for it, and a delayed
// reprocessing always, until the minutes since its last status change have run out.
TEST_P(BatchPassServerTest, TheProcessingDelayHoldsBatchesBackUntilItRunsOut) {
  SetJobParam(kJob, "job_flow_processing_delay", "1");
  SetJobParam(kJob, "job_flow_processing_delay_min", "15");
  const std::string fresh = MakeBatch(kJob, "Nuevo", 1, 1, "created");
  const std::string old = MakeBatch(kJob, "Viejo", 1, 1, "created");
  AgeBatch(old, std::chrono::minutes(20));
  const std::string delayed = MakeBatch(kJob, "Diferido", 1, 1, "in_process");
  ASSERT_TRUE(qmk_batch::set_reprocess_status(*client_, delayed, qmv_user::kSystemUserId, 1));
  auto server = Start(VARN_PROC_SERVER);
  ASSERT_TRUE(WaitForState(old, "ready_to_export")) << server->Output();
  ASSERT_TRUE(WaitForPasses(*server, 1));
  EXPECT_EQ(State(fresh), "created");
  EXPECT_EQ(State(delayed), "reprocess_delay");
  const std::string out = server->Output();
  EXPECT_NE(out.find("\nBatch:\n\t\"Nuevo\"\n\ton Job\n\t\"Facturas\"\n\t**** delayed, 00:1"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\nBatch:\n\t\"Diferido\"\n\ton Job\n\t\"Facturas\"\n\t**** delayed, 00:1"), std::string::npos);
  AgeBatch(delayed, std::chrono::minutes(16));
  EXPECT_TRUE(WaitForState(delayed, "ready_to_export")) << server->Output();
}

// A batch whose folder holds another id than its row is parked, not processed.
TEST_P(BatchPassServerTest, ABatchWhoseFolderHoldsAnotherIdIsParked) {
  const std::string id = MakeBatch(kJob, "Lote 1", 1, 1, "created");
  const std::string listed = "0E8C4B6A-1D2E-4F00-9A77-3C5D6E7F8091";
  qmk_recordset rs(*client_);
  rs.add_param_id("new", listed);
  rs.add_param_id("id", id);
  rs.execute_or_throw("UPDATE qmv_batches_status SET id_batch = :new WHERE id_batch = :id");
  rs.close();
  rs.add_param_id("new", listed);
  rs.add_param_id("id", id);
  rs.execute_or_throw("UPDATE qmv_doc_status SET id_batch = :new WHERE id_batch = :id");
  auto server = Start(VARN_PROC_SERVER);
  ASSERT_TRUE(WaitForState(listed, "parked")) << server->Output();
  // The activity follows the state.
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchParked", listed) == 1; }));
  EXPECT_EQ(Activities("BatchProcessed", listed), 0);
}

// The index setting marks the documents "system_indexed", except in a user's hot-folder
// batch (when the job says so), documents without a configured type (when the job says so),
// and never in a batch listed for reprocessing.
TEST_P(BatchPassServerTest, TheIndexSettingAndItsTwoExclusions) {
  SetJob(kJob, [](C_Varnex_Job& job) {
    job.POSTPROC_SETASINDEX = 1;
    job.POSTPROC_SETASINDEX_OMIT_USER_BATCHES = 1;
    job.POSTPROC_SETASINDEX_OMIT_NOT_CONFIGURED = 1;
  });
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob, "", 0, 0));
  C_Varnex_Shared_Type type(*client_);
  type.name = "Factura";
  ASSERT_TRUE(type.Save(job));
  ASSERT_TRUE(type.db_SetStatus(job, "configured", qmv_user::kSystemUserId));
  // The first document has the configured type, the second none.
  auto typed = [&](C_Varnex_Batch& batch, varn_item* document, int index) {
    if (index == 0) batch.SetDocumentType(document, &type, 0);
  };
  const std::string plain = MakeBatch(kJob, "Normal", 2, 1, "created", "toprocess", typed);
  const std::string from_user = MakeBatch(kJob, "Usuario", 2, 1, "created", "toprocess",
                                          [&](C_Varnex_Batch& batch, varn_item* document, int index) {
                                            typed(batch, document, index);
                                            batch.SetOrigin(2003);
                                          });
  const std::string again = MakeBatch(kJob, "Otra vez", 2, 1, "reprocess", "toprocess", typed);
  auto server = Start(VARN_PROC_SERVER);
  for (const std::string& id : {plain, from_user, again})
    ASSERT_TRUE(WaitFor([&] { return Activities("BatchProcessed", id) == 1; })) << server->Output();
  EXPECT_EQ(DocStates(plain), (std::map<std::string, int>{{"processed", 1}, {"system_indexed", 1}}));
  EXPECT_EQ(DocStates(from_user), (std::map<std::string, int>{{"processed", 2}}));
  EXPECT_EQ(DocStates(again), (std::map<std::string, int>{{"processed", 2}}));
  EXPECT_EQ(Activities("BatchProcessing", plain), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE to_obj_id = :p0 AND description = :p1",
                  {from_user,
                   "Warning: post_process_SETASINDEX is not set to TRUE, it is omitting hotfolder user "
                   "batches"}),
            1);
  EXPECT_EQ(Activities("BatchProcessing", again), 0);
}

// A document of a type still to be configured (as one just learned from it is) has had nothing
// read: it waits for the type's configuration when the job's flow has that stage, for manual
// entry when it has only that, and the batch waits for the operators; a flow with neither
// sends the batch on.
TEST_P(BatchPassServerTest, ADocumentOfAnUnconfiguredTypeWaitsForTheStagesOfTheFlow) {
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob, "", 0, 0));
  C_Varnex_Shared_Type type(*client_);
  type.name = "Nuevo tipo 1";
  ASSERT_TRUE(type.Save(job));
  ASSERT_TRUE(type.db_SetStatus(job, "toconfigure", ""));
  struct Case {
    const char *template_cfg, *index, *document, *batch;
  } cases[] = {
      {"1", "1", "toconfigure", "processed"},
      {"0", "1", "manual_index", "processed"},
      {"0", "0", "processed", "ready_to_export"},
  };
  auto server = Start(VARN_PROC_SERVER);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("template ") + c.template_cfg + ", index " + c.index);
    SetJobParam(kJob, "job_flow_template_cfg", c.template_cfg);
    SetJobParam(kJob, "job_flow_index", c.index);
    const std::string id =
        MakeBatch(kJob, "Aprendido " + std::to_string(++n), 1, 1, "created", "toprocess",
                  [&](C_Varnex_Batch& batch, varn_item* document, int) { batch.SetDocumentType(document, &type, 0); });
    ASSERT_TRUE(WaitFor([&] { return Activities("BatchProcessed", id) == 1; })) << server->Output();
    EXPECT_EQ(DocStates(id), (std::map<std::string, int>{{c.document, 1}}));
    EXPECT_TRUE(WaitForState(id, c.batch)) << State(id);
  }
}

// An output module of a kind that is not installed fails the export with a report line that
// names it; a batch whose folder is gone ends in the export error state.
TEST_P(BatchPassServerTest, AMissingModuleKindOrAMissingBatchEndsInTheExportErrorState) {
  SetJob(kJob, [](C_Varnex_Job& job) {
    job.output_modules.push_back({"Gestor documental", "varn_out_sharepoint", "",
                                  "<config><p n=\"qmv_module\">varn_out_sharepoint</p></config>", true});
  });
  const std::string id = MakeBatch(kJob, "Lote 1", 1, 1, "ready_to_export");
  const std::string gone = "5B1C2D3E-4F50-4617-8A9B-0C1D2E3F4A5B";
  ASSERT_TRUE(
      qmk_batch::set_status(*client_, JobId(kJob), gone, "Perdido", "ready_to_export", qmv_user::kSystemUserId, ""));
  auto server = Start(VARN_OUT_SERVER);
  ASSERT_TRUE(WaitForState(id, "export_error_status")) << server->Output();
  ASSERT_TRUE(WaitForState(gone, "export_error_status")) << server->Output();
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchExported with errors", gone) == 1; }));
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchExported with errors", id) == 1; }));
  const auto reports = Files(folder_ / "jobs" / kJob / "Reports" / "Lote 1", "_Report.xml");
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadWholeFile(reports[0]);
  EXPECT_NE(report.find("The output module kind \"varn_out_sharepoint\" is not installed"), std::string::npos)
      << report;
  EXPECT_NE(report.find("result=\"0\""), std::string::npos);
  EXPECT_NE(server->Output().find("\tError loading process batch \"Perdido\", the batch is in export_error_status "
                                  "status!!\n"),
            std::string::npos)
      << server->Output();
  EXPECT_EQ(server->Output().find("Batch exported \"Lote 1\""), std::string::npos) << server->Output();
}

// Nothing is processed or delivered that holds nothing: a batch of no documents ends in the
// processing error state, a batch whose document has no pages in the export error state, each
// with its reason in the activity, the report and the console, none "exported".
TEST_P(BatchPassServerTest, ABatchWithoutDocumentsOrPagesEndsInAnErrorStateWithItsReason) {
  const std::string empty = MakeBatch(kJob, "Vacio", 0, 0, "created");
  const std::string pageless = MakeBatch(kJob, "Sin paginas", 1, 0, "ready_to_export");
  auto processing = Start(VARN_PROC_SERVER);
  auto output = Start(VARN_OUT_SERVER);
  ASSERT_TRUE(WaitForState(empty, "processing_error")) << processing->Output();
  ASSERT_TRUE(WaitForState(pageless, "export_error_status")) << output->Output();
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchProcessingError", empty) == 1; }));
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchExported with errors", pageless) == 1; }));
  EXPECT_EQ(Activities("BatchProcessed", empty), 0);
  EXPECT_NE(processing->Output().find("Batch \"Vacio\" not processed: The batch holds no documents"), std::string::npos)
      << processing->Output();
  const auto reports = Files(folder_ / "jobs" / kJob / "Reports" / "Sin paginas", "_Report.xml");
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadWholeFile(reports[0]);
  EXPECT_NE(report.find("Document 1 holds no pages"), std::string::npos) << report;
  EXPECT_NE(report.find("The batch holds no pages: nothing was delivered"), std::string::npos) << report;
  EXPECT_EQ(output->Output().find("Batch exported \"Sin paginas\""), std::string::npos) << output->Output();
  EXPECT_NE(output->Output().find("Batch \"Sin paginas\" not exported, it is in export_error_status status"),
            std::string::npos)
      << output->Output();
  // Neither waits for another run: the processing list and the export list leave them alone.
  ASSERT_TRUE(WaitForPasses(*processing, 2));
  EXPECT_EQ(State(empty), "processing_error");
  EXPECT_TRUE(WaitForCheckIns());
}

// Old exported batches go: with a snapshot first, without one when the job says so, and not
// at all when the snapshot fails.
TEST_P(BatchPassServerTest, ArchivingWithWithoutAndWithAFailingSnapshot) {
  struct Case {
    const char* job;
    const char* snapshot;
    bool snapshot_fails;
  } cases[] = {{"Con copia", "1", false}, {"Sin copia", "0", false}, {"Copia rota", "1", true}};
  std::vector<std::string> ids;
  for (const Case& c : cases) {
    SetJob(c.job, [](C_Varnex_Job&) {});
    SetJobParam(c.job, "job_flow_deleteoldbatches", "1");
    SetJobParam(c.job, "job_flow_deleteoldbatchessnapshot", c.snapshot);
    ids.push_back(MakeBatch(c.job, "Antiguo", 1, 1, "exported"));
    AgeBatch(ids.back(), std::chrono::hours(24 * 61));
    if (c.snapshot_fails) {
      std::filesystem::create_directories(folder_ / "snapshots");
      std::ofstream(folder_ / "snapshots" / c.job) << "not a folder";
    }
  }
  auto server = Start(VARN_OUT_SERVER);
  ASSERT_TRUE(WaitForPasses(*server, 1)) << server->Output();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.job);
    const std::string job_id = JobId(c.job);
    const bool gone = !c.snapshot_fails;
    EXPECT_EQ(State(ids[i]).empty(), gone);
    EXPECT_EQ(std::filesystem::exists(folder_ / "batches" / c.job / "Antiguo"), !gone);
    EXPECT_EQ(Activities("BatchDeleted", job_id), gone ? 1 : 0);
    const auto zips = Files(folder_ / "snapshots" / c.job, ".zip");
    EXPECT_EQ(zips.size(), std::string(c.snapshot) == "1" && gone ? 1u : 0u);
    EXPECT_EQ(Activities("BatchSnapShot", job_id), zips.size());
    EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = :p0 AND description = :p1 AND "
                    "to_obj_id = :p2",
                    {"", "Error building batch snapshot", job_id}),
              c.snapshot_fails ? 1 : 0);
  }
  EXPECT_NE(server->Output().find("\tError taking batch snapshot, the batch cannot be archived!!\n"),
            std::string::npos);
}

// A server killed in the middle of a 60-page batch loses nothing: restarted, it removes the
// temporary files its earlier run left in the batch's folder, gives back that run's claim
// and check-out and brings the batch to one complete result.
TEST_P(BatchPassServerTest, AServerKilledInTheMiddleOfABatchFinishesItAfterItsRestart) {
  const std::string id = MakeBatch(kJob, "Grande", 6, 10, "created");
  pid_t killed_pid = 0;
  {
    auto server = Start(VARN_PROC_SERVER);
    ASSERT_TRUE(WaitFor([&] {
      return Count("SELECT COUNT(*) AS n FROM qmv_process_monitor WHERE batch_id = :p0", {id}) >= 5;
    })) << server->Output();
    server->Signal(SIGKILL);
    server->Wait();
    killed_pid = server->pid();
  }
  EXPECT_EQ(State(id), "in_process");
  // What the killed run was writing when it went, beside a page; and a live process's write.
  std::filesystem::path left, live;
  {
    C_Varnex_Batch held(*client_, 0, nullptr);
    const std::string page = Open(held, kJob, "Grande")->GetFS().get_item(0)->get_item(0)->get_WordsFile();
    left = page + ".tmp" + std::to_string(killed_pid) + "_3";
    live = page + ".tmp" + std::to_string(::getpid()) + "_0";
  }
  std::ofstream(left) << "half";
  std::ofstream(live) << "half";
  {
    auto server = Start(VARN_PROC_SERVER);
    ASSERT_TRUE(WaitForState(id, "ready_to_export")) << server->Output();
    ASSERT_TRUE(WaitForCheckIns());
    EXPECT_NE(server->Output().find(" temporary files of an earlier run"), std::string::npos) << server->Output();
  }
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_EQ(Activities("BatchProcessed", id), 1);
  EXPECT_EQ(DocStates(id), (std::map<std::string, int>{{"processed", 6}}));
  C_Varnex_Batch processed(*client_, 0, nullptr);
  varn_fs& fs = Open(processed, kJob, "Grande")->GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d)
    for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p)
      EXPECT_TRUE(std::filesystem::exists(fs.get_item(d)->get_item(p)->get_WordsFile()));

  {
    auto server = Start(VARN_OUT_SERVER);
    ASSERT_FALSE(server->WaitForOutput("\tBatch Looked \"Grande\"", std::chrono::seconds(120)).empty())
        << server->Output();
    server->Signal(SIGKILL);
    server->Wait();
  }
  {
    auto server = Start(VARN_OUT_SERVER);
    ASSERT_TRUE(WaitForState(id, "exported")) << server->Output();
    // The activities and the check-in follow the state.
    EXPECT_TRUE(WaitFor([&] { return Activities("BatchExported", JobId(kJob)) == 1; }));
    EXPECT_TRUE(WaitForCheckIns());
  }
  EXPECT_EQ(Activities("BatchExported", id), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_batches_status WHERE batch_name = :p0", {"Grande"}), 1);
}

// The stop of the service in the middle of a batch ends the run in order: the pages read
// keep their words, no document is marked processed, and the batch waits as it was listed.
TEST_P(BatchPassServerTest, AStopInTheMiddleOfABatchLeavesItListedAsItWas) {
  const std::string id = MakeBatch(kJob, "Grande", 6, 10, "created");
  auto server = Start(VARN_PROC_SERVER, {"-port:0"});  // a service, without a manager
  ASSERT_TRUE(WaitFor([&] {
    return Count("SELECT COUNT(*) AS n FROM qmv_process_monitor WHERE batch_id = :p0", {id}) >= 3;
  })) << server->Output();
  server->Signal(SIGTERM);
  // The stop lets the pages being read finish first: on a loaded machine that takes a while.
  EXPECT_EQ(server->Wait(std::chrono::minutes(2)), 0) << server->Output();
  EXPECT_EQ(State(id), "created");
  EXPECT_EQ(DocStates(id), (std::map<std::string, int>{{"toprocess", 6}}));
  EXPECT_EQ(Activities("BatchProcessed", id), 0);
  C_Varnex_Batch stopped(*client_, 0, nullptr);
  varn_fs& fs = Open(stopped, kJob, "Grande")->GetFS();
  int read = 0;
  for (int d = 0; d < fs.get_item_count(); ++d)
    for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p)
      read += fs.get_item(d)->get_item(p)->get_FieldValue("OCR") == "tesseract" ? 1 : 0;
  EXPECT_GE(read, 3);
  EXPECT_LT(read, 60);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_batch_locks", {}), 0);
}

// A save that fails after processing or after an export is shown and logged, and the batch
// waits for the next run as it was listed, its documents' rows untouched.
TEST_P(BatchPassServerTest, AFailedSaveLeavesTheBatchForTheNextRun) {
  const std::string id = MakeBatch(kJob, "Lote 1", 1, 1, "created");
  BlockNextSave(kJob, "Lote 1");
  {
    auto server = Start(VARN_PROC_SERVER);
    ASSERT_FALSE(server->WaitForOutput("\tError saving processed batch \"Lote 1\" \\(").empty()) << server->Output();
    EXPECT_TRUE(WaitForState(id, "created"));
    // The trace is written behind the server's back: looked for while it runs.
    EXPECT_TRUE(WaitFor([&] {
      for (const auto& log : Files(folder_ / "log" / "varn_proc_server", ".log"))
        if (ReadWholeFile(log).find("Error saving processed batch") != std::string::npos) return true;
      return false;
    }));
  }
  EXPECT_EQ(DocStates(id), (std::map<std::string, int>{{"toprocess", 1}}));
  EXPECT_EQ(Activities("BatchProcessed", id), 0);

  const std::string ready = MakeBatch(kJob, "Lote 2", 1, 1, "ready_to_export");
  BlockNextSave(kJob, "Lote 2");
  {
    auto server = Start(VARN_OUT_SERVER);
    ASSERT_FALSE(server->WaitForOutput("\tBatch \"Lote 2\" not exported \\(").empty()) << server->Output();
    EXPECT_TRUE(WaitFor([&] {
      return Count("SELECT COUNT(*) AS n FROM qmv_batches_status WHERE batch_name = :p0 AND process_server IS NULL",
                   {"Lote 2"}) == 1;
    })) << "the claim given back";
  }
  EXPECT_EQ(State(ready), "ready_to_export");
  EXPECT_EQ(Activities("BatchExported", ready), 0);
}

CORE_INSTANTIATE_ENGINES(BatchPassServerTest);

}  // namespace
