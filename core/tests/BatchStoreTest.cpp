/*
 * Tests how a batch is kept in its files and in the database, and who may change it. Loading for
 * writing takes a check-out, changes are made to the tree in memory, Save writes the files and
 * db_sync_batch brings the database rows up to date. The check-out ends with CheckIn or with the
 * batch object, so the scopes and resets in these tests are part of what they test. Other tests
 * disturb this path with rival sessions, damaged files, a process killed during the save or a
 * database step left out, and then load the batch again.
 */
#include "BatchTestSupport.h"

#include <core/batch/BatchFolder.h>
#include <core/batch/BatchLock.h>
#include <core/batch/qmk_batch.h>
#include <core/client/ProgramRun.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/files/AtomicFile.h>

#include <opencv2/imgcodecs.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

namespace {

// The statement has to take :id and name its result column n. The value comes back as text, and as
// an empty string if there is no row; a failed query is recorded without ending the test.
std::string Count(varn_client& client, const std::string& sql, const std::string& id) {
  qmk_recordset rs(client);
  rs.add_param_id("id", id);
  EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
  return rs.is_eof() ? "" : rs.get_val_string("n");
}

// Adds nothing to BatchTest, but gives these tests a suite name of their own for the instantiation
// at the end.
class BatchStoreTest : public BatchTest {};

// Documents and pages with their properties and images come back as they were saved.
TEST_P(BatchStoreTest, GeneratedBatchRoundTripsThroughSaveAndLoad) {
  std::string guid;
  std::vector<std::vector<std::string>> page_ids;
  {
    // This object is gone at the end of the block, so what is compared later comes from the files
    // and the database and not from memory.
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 0001", 0, 0, "created")) << batch.GetLastErrorText();
    guid = batch.GetGuid();
    for (int d = 0; d < 3; ++d) {
      varn_item* document = batch.StartNewDoc();
      document->set_FieldValue("doc_status", "manual_index", 0);
      // The value is given with blanks around it and is expected back as "12,50", so setting a
      // user field trims it.
      batch.SetUserFieldValue(document, "Importe", "  12,50 ", 0, 0);
      page_ids.emplace_back();
      // Document d gets d + 1 pages, so the three documents hold 1 + 2 + 3 = 6 pages, the number
      // expected below. The first page of each is a TIFF file and the others are PNG files.
      for (int p = 0; p <= d; ++p) {
        std::string image = MakePageImage("d" + std::to_string(d) + "p" + std::to_string(p) + (p ? ".png" : ".tif"),
                                          "D" + std::to_string(d) + " P" + std::to_string(p));
        ASSERT_EQ(batch.AddElementToJob(0, image, ""), 1);
        page_ids.back().push_back(document->get_item(p)->get_guid());
      }
      document->get_item(0)->set_FieldValue("sys_web_viewed", "1", 0);
    }
    ASSERT_TRUE(batch.Save("increation"));
    // Comes after Save, which writes the files only. Without this step the load below would find
    // the database behind and WasOutOfSync would be true.
    ASSERT_TRUE(batch.db_sync_batch());
  }
  auto other = NewBatchClient();
  C_Varnex_Batch batch(*other, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote 0001", 1, 1, "")) << batch.GetLastErrorText();
  EXPECT_EQ(batch.GetGuid(), guid);
  EXPECT_EQ(batch.GetStatus(), "increation");
  EXPECT_FALSE(batch.WasOutOfSync());
  varn_fs& fs = batch.GetFS();
  ASSERT_EQ(fs.get_item_count(), 3);
  for (int d = 0; d < 3; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    varn_item* document = fs.get_item(d);
    EXPECT_EQ(document->get_FieldValue("doc_status"), "manual_index");
    EXPECT_EQ(document->get_FieldValue("Importe"), "12,50");
    ASSERT_EQ(document->get_item_count(), d + 1);
    for (int p = 0; p <= d; ++p) {
      varn_item* page = document->get_item(p);
      EXPECT_EQ(page->get_guid(), page_ids[d][p]);
      // Checks that the loaded tree leads from a page back to the document that holds it.
      EXPECT_EQ(fs.find_item_parent(page, 0), document);
      cv::Mat image = cv::imread(page->get_ImageFile());
      EXPECT_EQ(image.cols, 1200);
      EXPECT_EQ(page->get_FieldValue("ImageHeight"), "800");
    }
    EXPECT_EQ(document->get_item(0)->get_FieldValue("sys_web_viewed"), "1");
  }
  EXPECT_EQ(batch.batch_documents(), 3);
  EXPECT_EQ(batch.batch_images(), 6);
  // Reads the tables themselves, so the totals are confirmed apart from the counters of the batch
  // object.
  EXPECT_EQ(Count(*other, "SELECT COUNT(*) AS n FROM qmv_doc_status WHERE id_batch = :id", guid), "3");
  EXPECT_EQ(Count(*other, "SELECT batch_images AS n FROM qmv_batches_status WHERE id_batch = :id", guid), "6");
}

// Two sessions open one batch at the same moment: exactly one checks it out; the other gets
// the "locked" code until the first one checks it in.
// A killed server leaves its check-outs behind: the next run of the same program on the
// same host releases them, and leaves those of other hosts, other programs and live runs.
TEST_P(BatchStoreTest, AProgramReleasesTheCheckOutsItsGoneRunsLeftOnThisHost) {
  const ProgramRun run = ProgramRun::This(*client_);
  ASSERT_FALSE(run.host.empty());
  ASSERT_TRUE(ProgramRun::IsLive(run.run_id));
  // The parent process is certainly running and is not this one, which makes it a live run other
  // than our own.
  const std::string live_other = ProgramRun::Of(getppid());
  ASSERT_TRUE(ProgramRun::IsLive(live_other));
  // The number before the colon is a process id, and this one is above the highest that Linux
  // hands out.
  const std::string gone = "999999999:1";
  ASSERT_FALSE(ProgramRun::IsLive(gone));
  ASSERT_FALSE(ProgramRun::IsLive(std::to_string(getpid()) + ":1"));  // the process id came back
  struct Case {
    const char* key;
    std::string host, program, run_id;
    bool released;
  };
  // The first two rows match this host and program and name a dead run, so both must go. The
  // others each miss one of these conditions or carry no owner details, and must stay.
  const Case cases[] = {
      {"J\\gone1", run.host, run.program, gone, true},
      {"J\\gone2", run.host, run.program, gone, true},
      {"J\\other-host", "elsewhere", run.program, gone, false},
      {"J\\other-program", run.host, "varn_other.exe", gone, false},
      {"J\\live-run", run.host, run.program, live_other, false},
      {"J\\this-run", run.host, run.program, run.run_id, false},
      {"J\\older-row", "", "", "", false},
  };
  for (const auto& c : cases) {
    // Inserted by SQL, because BatchLock::Take would enter this process's own host, program and
    // run.
    qmk_recordset rs(*client_);
    rs.add_param("key", c.key);
    rs.add_param("host", c.host);
    rs.add_param("program", c.program);
    rs.add_param("run_id", c.run_id);
    rs.add_param("at", NowLocalTm());
    ASSERT_EQ(rs.do_execute("INSERT INTO qmv_batch_locks (lock_key, owner, host, program, run_id, locked_at) "
                            "VALUES (:key, 'someone', NULLIF(:host, ''), NULLIF(:program, ''), "
                            "NULLIF(:run_id, ''), :at)"),
              1)
        << rs.last_error();
  }
  EXPECT_EQ(BatchLock::ReleaseLeftovers(*client_), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(BatchLock::Find(*client_, c.key).has_value(), !c.released);
  }
  // A second call finds nothing left to release, so the rows it keeps are not worn away by
  // repeated starts.
  EXPECT_EQ(BatchLock::ReleaseLeftovers(*client_), 0);
}

// A check-out names who took it.
TEST_P(BatchStoreTest, ACheckOutNamesItsHostProgramAndRun) {
  ASSERT_TRUE(BatchLock::Take(*client_, "J\\named", "", "server"));
  const ProgramRun run = ProgramRun::This(*client_);
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT host, program, run_id FROM qmv_batch_locks WHERE lock_key = 'J\\named'"));
  ASSERT_FALSE(rs.is_eof());
  EXPECT_EQ(rs.get_val_string("host"), run.host);
  EXPECT_EQ(rs.get_val_string("program"), client_->get_PROGRAM_NAME());
  EXPECT_EQ(rs.get_val_string("run_id"), run.run_id);
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix:
  // process 4711 must give a run id that begins with "4711:".
  EXPECT_EQ(run.run_id.rfind(std::to_string(getpid()) + ":", 0), 0u);
}

TEST_P(BatchStoreTest, OnlyOneOfTwoSessionsChecksOutTheBatch) {
  CreateBatch("Lote 0002", 1, 1);
  // Each thread has a client of its own, so the two loads compete as separate sessions and share
  // no connection object.
  auto first = NewBatchClient();
  auto second = NewBatchClient();
  auto one = std::make_unique<C_Varnex_Batch>(*first, 0, nullptr);
  auto two = std::make_unique<C_Varnex_Batch>(*second, 0, nullptr);
  // Each thread writes its own element and both are read after the joins, so no lock is needed.
  int results[2] = {0, 0};
  std::thread a([&] { results[0] = one->Load(kJob, "Lote 0002", 0, 0, ""); });
  std::thread b([&] { results[1] = two->Load(kJob, "Lote 0002", 0, 0, ""); });
  a.join();
  b.join();
  // Load gives 1 on success and 0 otherwise, so a sum of 1 means exactly one winner. A sum of 2
  // would mean a double check-out.
  ASSERT_EQ(results[0] + results[1], 1);
  // Either thread may win, so the loser is worked out from the results and the rest of the test
  // follows it.
  C_Varnex_Batch* loser = results[0] ? two.get() : one.get();
  varn_client& loser_client = results[0] ? *second : *first;
  EXPECT_EQ(loser->GetLastLoadError(), C_Varnex_Batch::load_locked);
  EXPECT_TRUE(C_Varnex_Batch::IsLockedFS(loser_client, kJob, "Lote 0002"));
  EXPECT_FALSE(loser->Save(""));

  (results[0] ? one : two).reset();  // checks in
  EXPECT_FALSE(C_Varnex_Batch::IsLockedFS(loser_client, kJob, "Lote 0002"));
  EXPECT_TRUE(loser->Load(kJob, "Lote 0002", 0, 0, "")) << loser->GetLastErrorText();

  // A check-out taken away (an administrator cleared it) stops further saves.
  qmk_recordset rs(*client_);
  // Removing exactly one row also shows that the first session's check-out is gone and only the
  // second one's was left.
  ASSERT_EQ(rs.do_execute("DELETE FROM qmv_batch_locks"), 1);
  EXPECT_FALSE(loser->Save(""));
  // The refusal says why, so the operator is told more than that the save failed.
  const std::string reason = loser->GetLastErrorText();
  EXPECT_NE(reason.find("Lote 0002 is no longer checked out to this client"), std::string::npos) << reason;
}

TEST_P(BatchStoreTest, LoadReportsTheCodesCallersRelyOn) {
  CreateBatch("Lote 0003", 1, 1);
  // Loaded read-only just to get the job and batch ids for set_status; it takes no check-out that
  // could disturb the cases below.
  C_Varnex_Batch closed(*client_, 0, nullptr);
  ASSERT_TRUE(closed.Load(kJob, "Lote 0003", 1, 0, ""));
  // An exported batch counts as closed: the last two cases expect load_closed when it is opened
  // for writing and load_ok when it is opened read-only.
  ASSERT_TRUE(qmk_batch::set_status(*client_, closed.GetJob()->GetGuid(), closed.GetGuid(), "Lote 0003", "exported", "",
                                    "", ""));
  struct Case {
    std::string job, batch;
    int read_only;
    int code;
  } cases[] = {
      {kJob, "Lote 9999", 0, C_Varnex_Batch::load_not_found},
      {kJob, "Lote 9999", 1, C_Varnex_Batch::load_not_found},
      {kJob, "../Facturas", 0, C_Varnex_Batch::load_bad_key},
      {kJob, "..", 1, C_Varnex_Batch::load_bad_key},
      {"NoSuchJob", "Lote 0003", 0, C_Varnex_Batch::load_no_job},
      {kJob, "Lote 0003", 0, C_Varnex_Batch::load_closed},
      {kJob, "Lote 0003", 1, C_Varnex_Batch::load_ok},
  };
  // The result of Load and the error code are checked together, so a failed load that leaves
  // load_ok behind is noticed too. Names with path parts must give load_bad_key and not
  // load_not_found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job + "/" + c.batch + " read-only " + std::to_string(c.read_only));
    auto client = NewBatchClient();
    C_Varnex_Batch batch(*client, 0, nullptr);
    EXPECT_EQ(batch.Load(c.job, c.batch, c.read_only, 0, "") != 0, c.code == C_Varnex_Batch::load_ok);
    EXPECT_EQ(batch.GetLastLoadError(), c.code);
    EXPECT_FALSE(C_Varnex_Batch::IsLockedFS(*client_, kJob, c.batch)) << "a failed load keeps no check-out";
  }
}

// A missing or damaged header or tree gives the "damaged" code and no check-out, never a crash.
TEST_P(BatchStoreTest, DamagedBatchFilesGiveTheLoadError) {
  // Each function gets the batch folder and damages one file in it. Opening an ofstream empties
  // the file first, so merely creating one is enough for the case with the empty header.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  } cases[] = {
      {"header missing", [](const auto& folder) { std::filesystem::remove(folder / "batch_config.xml"); }},
      {"header garbage",
       [](const auto& folder) { std::ofstream(folder / "batch_config.xml") << "\x01<varn_batch gu"; }},
      {"header empty", [](const auto& folder) { std::ofstream(folder / "batch_config.xml"); }},
      {"wrong root", [](const auto& folder) { std::ofstream(folder / "batch_config.xml") << "<other guid='x'/>"; }},
      {"header without id", [](const auto& folder) { std::ofstream(folder / "batch_config.xml") << "<varn_batch/>"; }},
      {"tree missing",
       [](const auto& folder) {
         // The rest of a tree file's name is not fixed, so the files are found by their "tree."
         // prefix.
         for (const auto& entry : std::filesystem::directory_iterator(folder))
           if (entry.path().filename().string().rfind("tree.", 0) == 0) std::filesystem::remove(entry.path());
       }},
      {"page outside a document id",
       [](const auto& folder) {
         // Replaces the tree with well-formed XML in which the document has a guid and its page
         // has none, so it is the content and not the syntax that must be refused.
         for (const auto& entry : std::filesystem::directory_iterator(folder))
           if (entry.path().filename().string().rfind("tree.", 0) == 0)
             std::ofstream(entry.path()) << "<varn_tree><doc guid='A'><page/></doc></varn_tree>";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes part of the batch name, so each case damages a fresh batch of its own.
    std::string name = std::string("Lote ") + c.name;
    CreateBatch(name, 2, 1);
    c.damage(std::filesystem::path(client_->folders().batches_root) / kJob / name);
    C_Varnex_Batch batch(*client_, 0, nullptr);
    EXPECT_FALSE(batch.Load(kJob, name, 0, 0, ""));
    EXPECT_EQ(batch.GetLastLoadError(), C_Varnex_Batch::load_damaged);
    // A load that fails on the tree must not leave the part it had already read in memory.
    EXPECT_EQ(batch.GetFS().get_item_count(), 0);
    auto other = NewBatchClient();
    EXPECT_FALSE(C_Varnex_Batch::IsLockedFS(*other, kJob, name));
  }
}

// A save killed at each of its steps leaves a loadable batch: the old tree until the header
// is renamed, the new one after.
TEST_P(BatchStoreTest, SaveKilledHalfWayLeavesThePreviousTree) {
  // The step is compared as a prefix, so "rename tree." fits whatever name the tree file has. A
  // count of 1 stands for the old tree and 2 for the new one.
  struct Case {
    const char* step;
    int documents_after;
  } cases[] = {
      {"write tree", 1},       {"rename tree.", 1}, {"write header", 1}, {"rename batch_config.xml", 1},
      {"remove old trees", 2},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    std::string name = "Lote kill " + std::to_string(round++);
    CreateBatch(name, 1, 2);
    // A separate process is needed because SIGKILL ends it on the spot, with no destructor, flush
    // or check-in, just as a real crash would.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child opens its own client, since a database connection inherited through fork would
      // be used by two processes at once.
      auto client = NewBatchClient();
      C_Varnex_Batch batch(*client, 0, nullptr);
      // Using _exit keeps the child from running the test program's own clean-up. Code 3 means the
      // load failed and 4 that the save ran past the step; the parent accepts neither, as it
      // expects death by signal.
      if (!batch.Load(kJob, name, 0, 0, "")) _exit(3);
      varn_item* first = batch.GetFS().get_item(0);
      // Turns one document with two pages into two documents with one page each, so the number of
      // documents tells which tree was loaded later.
      batch.SplitDocument(first->get_item(1), 1);
      batch.GetFS().get_item(1)->set_FieldValue("doc_status", "toreview", 0);
      std::string step = c.step;
      // Set in the child only, so saves in the parent are not affected. The hook is called before
      // the step it names: killed at "rename batch_config.xml", the batch still has the old tree.
      SetSaveStepHook([step](const std::string& now) {
        if (now.rfind(step, 0) == 0) raise(SIGKILL);
      });
      batch.Save("");
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not stopped at the step";
    C_Varnex_Batch batch(*client_, 0, nullptr);
    // Read-only, because the killed child never checked the batch in and its check-out is still
    // recorded.
    ASSERT_TRUE(batch.Load(kJob, name, 1, 0, "")) << batch.GetLastErrorText();
    EXPECT_EQ(batch.GetFS().get_item_count(), c.documents_after);
    // Both trees hold the same two pages, so whichever one is found, no page may be missing.
    EXPECT_EQ(batch.GetFS().page_count(), 2);
  }
}

// Viewers open a batch read-only while its holder keeps saving: they always get a whole tree.
TEST_P(BatchStoreTest, ReadOnlyLoadsDuringSavesNeverSeeADamagedBatch) {
  CreateBatch("Lote 0006", 3, 2);
  auto viewer = NewBatchClient();
  C_Varnex_Batch holder(*client_, 0, nullptr);
  ASSERT_TRUE(holder.Load(kJob, "Lote 0006", 0, 0, ""));
  // Shared between the two threads: the writer clears it after its hundredth save, which ends the
  // reading loop below.
  std::atomic<bool> saving{true};
  std::thread writer([&] {
    for (int i = 0; i < 100; ++i) holder.Save("");
    saving = false;
  });
  int loads = 0, failures = 0;
  while (saving) {
    C_Varnex_Batch view(*viewer, 0, nullptr);
    // The conditional applies to the whole && expression, so a view counts as good only if it
    // loads and has all 3 * 2 = 6 pages; anything else adds 1.
    failures += view.Load(kJob, "Lote 0006", 1, 0, "") && view.GetFS().page_count() == 6 ? 0 : 1;
    ++loads;
  }
  writer.join();
  EXPECT_EQ(failures, 0) << "of " << loads << " loads";
}

// Files saved without the database step are found out at the next load and resynchronised.
TEST_P(BatchStoreTest, FilesAheadOfTheDatabaseAreResynchronised) {
  CreateBatch("Lote 0004", 1, 1);
  std::string guid;
  {
    // The end of the block gives the check-out back, so the next load for writing can succeed.
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 0004", 0, 0, ""));
    guid = batch.GetGuid();
    std::string image = MakePageImage("extra.png", "EXTRA");
    batch.StartNewDoc();
    ASSERT_EQ(batch.AddElementToJob(0, image, ""), 1);
    ASSERT_TRUE(batch.Save(""));  // no db_sync_batch: the process stops here
  }
  // The files now hold two documents but the table still counts one, which is the difference the
  // next load has to notice.
  EXPECT_EQ(Count(*client_, "SELECT COUNT(*) AS n FROM qmv_doc_status WHERE id_batch = :id", guid), "1");
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote 0004", 0, 0, ""));
  EXPECT_TRUE(batch.WasOutOfSync());
  EXPECT_EQ(Count(*client_, "SELECT COUNT(*) AS n FROM qmv_doc_status WHERE id_batch = :id", guid), "2");
  C_Varnex_Batch again(*client_, 0, nullptr);
  // The first object still holds the check-out, so it has to give it back before the batch is
  // loaded for writing again.
  batch.CheckIn();
  ASSERT_TRUE(again.Load(kJob, "Lote 0004", 0, 0, ""));
  // No db_sync_batch was called here, so the load that found the difference must have put the
  // database right for good.
  EXPECT_FALSE(again.WasOutOfSync());
}

// Page operations of the workspace: the image files of a deleted page go with the next save.
TEST_P(BatchStoreTest, PageOperationsChangeTreeAndImages) {
  CreateBatch("Lote 0005", 1, 3);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote 0005", 0, 0, ""));
  varn_fs& fs = batch.GetFS();
  varn_item* document = fs.get_item(0);
  // This pointer is used through all the operations below, so the page object has to survive the
  // rotation, the split and the move; the comparison near the end relies on that.
  varn_item* last = document->get_item(2);
  ASSERT_TRUE(batch.RotatePage(last, 90.0, 0, 1));
  // A quarter turn swaps the sides, so the former height of 300 becomes the width, both in the
  // field and in the image file.
  EXPECT_EQ(last->get_FieldValue("ImageWidth"), "300");
  EXPECT_EQ(cv::imread(last->get_ImageFile()).cols, 300);
  ASSERT_TRUE(last->build_Thumbnails("", 1));
  EXPECT_EQ(cv::imread(last->get_ThumbnailSmallFile()).cols, 160);
  ASSERT_TRUE(batch.ToggleIgnorePage(last));
  EXPECT_EQ(last->get_FieldValue("sysval_flagged"), "1");
  // The path is copied first, because the page can no longer be asked for it once it is deleted.
  std::string deleted = document->get_item(0)->get_ImageFile();
  ASSERT_TRUE(batch.DeletePage(document->get_item(0), 1));
  EXPECT_TRUE(std::filesystem::exists(deleted)) << "the saved tree still names it";
  // After the deletion the document holds two pages, and index 1 is the page kept in last. The
  // split moves it into a second document, where it is alone.
  ASSERT_TRUE(batch.SplitDocument(document->get_item(1), 1));
  ASSERT_EQ(fs.get_item_count(), 2);
  // Moves the page back to the front of the first document, which leaves the second one empty.
  ASSERT_TRUE(fs.move_item_to(fs.get_item(1)->get_item(0), fs.get_item(0), 0, 0));
  EXPECT_EQ(fs.get_item_count(), 1) << "a document left without pages goes";
  EXPECT_EQ(fs.get_item(0)->get_item(0), last);
  // The new tree no longer names the deleted page, so only now may its image file go; until then
  // the tree on disk still needs it.
  ASSERT_TRUE(batch.Save(""));
  EXPECT_FALSE(std::filesystem::exists(deleted));
}

// Tests written with TEST_P run only for the parameters given to their suite, so without this line
// none of the tests above would run.
CORE_INSTANTIATE_ENGINES(BatchStoreTest);

}  // namespace
