/*
 * Follows a batch through the work of the unattended passes: being listed, claimed, finished and
 * moved to its next stage. The fixture keeps one batch, "Lote 1", and puts it into the wanted
 * state with direct updates, so each case starts from a known row whatever the case before left
 * there. The lists are read through small helpers that also check the return code, and the state
 * is read back from the database after each change. BatchStageRule is first tested alone as a
 * table of facts, then through check_batch_stage on loaded batches with real job settings. Job
 * settings persist between the cases of a test, so their order can matter.
 */
#include "BatchTestSupport.h"

#include <core/batch/BatchStageRule.h>
#include <core/batch/BatchStates.h>
#include <core/batch/qmk_batch.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>

#include <latch>
#include <thread>

namespace {

// The core calls of the batch servers' passes: the batch lists, the processing claim, the
// status setters and the stage that follows processing.
class BatchPassTest : public BatchTest {
 protected:
  // The ids are looked up after CreateBatch, since the batch row has to exist by then. The batch
  // has two documents, and the counts expected in the tests build on that.
  void SetUp() override {
    BatchTest::SetUp();
    CreateBatch("Lote 1", 2, 1);
    batch_id_ = BatchId("Lote 1");
    job_id_ = qmk_job::resolve_job_id(*client_, kJob);
    user_ = std::make_unique<qmv_user>(*client_);
  }
  void TearDown() override {
    user_.reset();  // before the client it uses
    BatchTest::TearDown();
  }

  // Reads the id by name, which works because names are unique within a test. Without a row it
  // reports a failure and returns an empty string.
  std::string BatchId(const std::string& name) {
    qmk_recordset rs(*client_);
    rs.add_param("name", name);
    EXPECT_TRUE(rs.do_select("SELECT id_batch FROM qmv_batches_status WHERE batch_name = :name"));
    return rs.is_eof() ? "" : rs.get_val_string("id_batch");
  }
  // Writes the state past the setters, so that any state can be reached from any other. Clearing
  // process_server also drops a claim left by an earlier case; otherwise a later claim on the same
  // batch would be refused.
  void SetState(const std::string& batch_id, const std::string& state) {
    qmk_recordset rs(*client_);
    rs.add_param("status", state);
    rs.add_param_id("id", batch_id);
    rs.execute_or_throw("UPDATE qmv_batches_status SET status = :status, process_server = NULL WHERE id_batch = :id");
  }
  // The state as stored in the database, not as a loaded batch object remembers it.
  std::string State(const std::string& batch_id) {
    std::string status;
    qmk_batch::get_status(*client_, batch_id, status);
    return status;
  }
  // Moves the batch's last status change `days` days back.
  void AgeBatch(const std::string& batch_id, int days) {
    qmk_recordset rs(*client_);
    // The column holds local time, so the moment is converted before it is stored.
    rs.add_param("when", ToLocalTm(std::chrono::system_clock::now() - std::chrono::hours(24) * days));
    rs.add_param_id("id", batch_id);
    rs.execute_or_throw("UPDATE qmv_batches_status SET last_changes = :when WHERE id_batch = :id");
  }
  std::vector<std::string> Names(const std::vector<qmk_batch_entry>& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.batch_name);
    return names;
  }
  // The call returns 1 even when no batch qualifies; emptiness shows in the list alone. The same
  // holds for the two helpers below.
  std::vector<qmk_batch_entry> ForProcess() {
    std::vector<qmk_batch_entry> list;
    EXPECT_EQ(qmk_batch::get_for_process_batch_list(*client_, *user_, list), 1);
    return list;
  }
  std::vector<qmk_batch_entry> ForExport() {
    std::vector<qmk_batch_entry> list;
    EXPECT_EQ(qmk_batch::get_ready_to_export_batch_list(*client_, *user_, list), 1);
    return list;
  }
  // Works for one job, unlike the two lists above, which are read for a user.
  std::vector<qmk_batch_entry> ToArchive() {
    std::vector<qmk_batch_entry> list;
    EXPECT_EQ(qmk_batch::get_to_archive_batch_list(*client_, job_id_, list), 1);
    return list;
  }

  std::unique_ptr<qmv_user> user_;
  std::string batch_id_, job_id_;
};

TEST_P(BatchPassTest, EachListHoldsTheBatchesOfItsStates) {
  // Three states wait for processing and one for export. The others appear in neither list,
  // including in_process, which a server has already claimed.
  struct Case {
    const char* state;
    bool for_process, for_export;
  } cases[] = {
      {"created", true, false},
      {"reprocess", true, false},
      {"reprocess_delay", true, false},
      {"increation", false, false},
      {"in_process", false, false},
      {"processed", false, false},
      {"ready_to_approval", false, false},
      {"ready_to_export", false, true},
      {"exported", false, false},
      {"export_error_status", false, false},
      {"parked", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    SetState(batch_id_, c.state);
    // The database holds a single batch here, so the size alone tells whether it was listed.
    EXPECT_EQ(ForProcess().size(), c.for_process ? 1u : 0u);
    EXPECT_EQ(ForExport().size(), c.for_export ? 1u : 0u);
  }
}

TEST_P(BatchPassTest, AnEntryCarriesWhatItsCallersRead) {
  // The last argument is the free text that comes back through FurtherText below.
  ASSERT_EQ(qmk_batch::set_status(*client_, job_id_, batch_id_, "Lote 1", "created", "", "Entidad 7"), 1);
  auto list = ForProcess();
  ASSERT_EQ(list.size(), 1u);
  const qmk_batch_entry& entry = list[0];
  EXPECT_EQ(entry.job_id, job_id_);
  EXPECT_EQ(entry.job_name, kJob);
  EXPECT_EQ(entry.JobKey(), std::string(kJob) + "@" + job_id_);
  EXPECT_EQ(entry.batch_id, batch_id_);
  EXPECT_EQ(entry.batch_name, "Lote 1");
  EXPECT_EQ(entry.status, "created");
  EXPECT_EQ(entry.FurtherText(), "Entidad 7");
  EXPECT_EQ(entry.documents, 2);
  EXPECT_EQ(entry.images, 2);
  // Documents are counted by their own status, and a state that no document has gives 0 instead of
  // an error.
  EXPECT_EQ(entry.DocumentsIn("manual_index"), 2);
  EXPECT_EQ(entry.DocumentsIn("toprocess"), 0);
  // The stamp is local time and is converted back before comparing. The difference may have either
  // sign, and the one-hour margin would still expose a larger time zone shift.
  auto age = std::chrono::system_clock::now() - FromLocalTm(entry.time_stamp);
  EXPECT_LT(std::chrono::abs(age), std::chrono::hours(1));
}

TEST_P(BatchPassTest, ListsComeOldestStatusChangeFirst) {
  CreateBatch("Lote 2", 1, 1);
  CreateBatch("Lote 3", 1, 1);
  // All three must be in a listed state, or the list would be short whatever their ages.
  for (const char* name : {"Lote 1", "Lote 2", "Lote 3"}) SetState(BatchId(name), "created");
  // The ages are chosen so that the expected order, Lote 3, Lote 1, Lote 2, matches neither the
  // names nor the order of creation.
  AgeBatch(BatchId("Lote 3"), 3);
  AgeBatch(BatchId("Lote 1"), 2);
  AgeBatch(BatchId("Lote 2"), 1);
  EXPECT_EQ(Names(ForProcess()), (std::vector<std::string>{"Lote 3", "Lote 1", "Lote 2"}));
}

TEST_P(BatchPassTest, ArchiveListFollowsTheJobsSettings) {
  // The ages lie close on both sides of each limit: with 60 days, 61 is listed and 59 is not; with
  // 10 days, 11 is and 9 is not. A setting of 1 day is raised to 2, so a batch of 3 days is listed
  // and one of 1 day is kept. The state setting may name several states separated by a slash.
  struct Case {
    const char* on;
    const char* state;
    const char* days;
    const char* batch_state;
    int age_days;
    bool listed;
  } cases[] = {
      {"0", "", "", "exported", 90, false},  // switch off
      {"1", "", "", "exported", 61, true},   // defaults: "exported", 60 days
      {"1", "", "", "exported", 59, false},
      {"1", "", "", "processed", 90, false},            // another state
      {"1", "processed", "10", "processed", 11, true},  // the job's state and days
      {"1", "processed", "10", "processed", 9, false},
      {"1", "", "abc", "exported", 61, true},  // no number: 60 days
      {"1", "", "abc", "exported", 59, false},
      {"1", "", "1", "exported", 3, true},  // below two days counts as two
      {"1", "", "1", "exported", 1, false},
      {"1", "any", "10", "processed", 11, true},                                     // the job page's "any"
      {"1", "exported/export_error_status", "10", "export_error_status", 11, true},  // either of two
      {"1", "exported/export_error_status", "10", "exported", 11, true},
      {"1", "exported/export_error_status", "10", "processed", 11, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.on) + " " + c.state + " " + c.days + " " + c.batch_state + " " +
                 std::to_string(c.age_days));
    qmk_job::set_param(*client_, job_id_, "job_flow_deleteoldbatches", c.on);
    for (auto [key, value] :
         {std::pair{"job_flow_deleteoldbatchesstate", c.state}, {"job_flow_deleteoldbatchesdays", c.days}}) {
      // An empty value removes the setting instead of storing an empty text, so that the default
      // applies and nothing is carried over from the previous case.
      if (*value)
        qmk_job::set_param(*client_, job_id_, key, value);
      else
        qmk_job::delete_param(*client_, job_id_, key);
    }
    SetState(batch_id_, c.batch_state);
    AgeBatch(batch_id_, c.age_days);
    EXPECT_EQ(Names(ToArchive()), c.listed ? std::vector<std::string>{"Lote 1"} : std::vector<std::string>{});
  }
}

TEST_P(BatchPassTest, ArchiveListKeepsToItsJob) {
  ASSERT_EQ(qmk_job::link_job_to_varnex(*client_, NewGuidString(), "Albaranes", "", ""), 1);
  // The second job has archiving switched on and the batch is older than the default 60 days, so
  // it is the batch's job alone that keeps the list empty.
  qmk_job::set_param(*client_, "Albaranes", "job_flow_deleteoldbatches", "1");
  SetState(batch_id_, "exported");
  AgeBatch(batch_id_, 100);
  std::vector<qmk_batch_entry> list;
  EXPECT_EQ(qmk_batch::get_to_archive_batch_list(*client_, qmk_job::resolve_job_id(*client_, "Albaranes"), list), 1);
  EXPECT_TRUE(list.empty());
}

TEST_P(BatchPassTest, JobsListNamesEveryJobByName) {
  // Brought to canonical form first, because the list is compared with it as plain text below.
  std::string other = varn_canonical_id(NewGuidString());
  ASSERT_EQ(qmk_job::link_job_to_varnex(*client_, other, "Albaranes", "", ""), 1);
  std::vector<std::string> jobs;
  ASSERT_EQ(qmk_job::get_jobs_list(*client_, jobs), 1);
  // The list holds ids but is ordered by job name, so "Albaranes" comes first although it was
  // added last.
  EXPECT_EQ(jobs, (std::vector<std::string>{other, job_id_}));
}

// A claim returns 1 when it was taken and 0 otherwise. Claiming for processing moves the batch to
// in_process, while claiming for export leaves it at ready_to_export. A refused claim must leave
// the state untouched, also for an unknown kind or batch.
TEST_P(BatchPassTest, ProcessingLockTakesOnlyWaitingBatches) {
  struct Case {
    const char* kind;
    const char* state;
    int taken;
    const char* state_after;
  } cases[] = {
      {"toprocess", "created", 1, "in_process"},
      {"toprocess", "reprocess", 1, "in_process"},
      {"toprocess", "reprocess_delay", 1, "in_process"},
      {"toprocess", "in_process", 0, "in_process"},
      {"toprocess", "processed", 0, "processed"},
      {"toprocess", "ready_to_export", 0, "ready_to_export"},
      {"toexport", "ready_to_export", 1, "ready_to_export"},
      {"toexport", "created", 0, "created"},
      {"toexport", "exported", 0, "exported"},
      {"tosomething", "created", 0, "created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.state);
    SetState(batch_id_, c.state);
    EXPECT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, c.kind), c.taken);
    EXPECT_EQ(State(batch_id_), c.state_after);
    // A claim is not taken twice, not even by the same server.
    EXPECT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, c.kind), 0);
  }
  EXPECT_EQ(qmk_batch::lock_batch_for_processing(*client_, "no-such-batch", "toprocess"), 0);
}

// Two sessions race for the same batch, twenty rounds for each kind of claim, since a single round
// could pass by luck.
TEST_P(BatchPassTest, OfTwoServersExactlyOneGetsTheBatch) {
  constexpr int kRounds = 20;
  // Each thread works with its own client, as two servers would; the fixture's client is used just
  // between the rounds.
  auto first = NewBatchClient();
  auto second = NewBatchClient();
  for (const char* kind : {"toprocess", "toexport"}) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(kind) + " round " + std::to_string(round));
      // Puts the batch back and drops the winner's claim, without which each round after the first
      // would have no winner.
      SetState(batch_id_, std::string(kind) == "toprocess" ? "created" : "ready_to_export");
      int wins[2] = {0, 0};
      // Holds both threads until the second has arrived, so that their claims overlap as closely
      // as possible.
      std::latch start(2);
      std::thread a([&] {
        start.arrive_and_wait();
        wins[0] = qmk_batch::lock_batch_for_processing(*first, batch_id_, kind);
      });
      std::thread b([&] {
        start.arrive_and_wait();
        wins[1] = qmk_batch::lock_batch_for_processing(*second, batch_id_, kind);
      });
      // The results are read after both joins. Each thread writes its own element, so they need no
      // lock.
      a.join();
      b.join();
      // The sum rules out both failures at once: 2 would mean that both servers work on the batch,
      // 0 that neither took it.
      EXPECT_EQ(wins[0] + wins[1], 1);
    }
  }
}

TEST_P(BatchPassTest, RunEndsWriteTheirStatesAndCounters) {
  struct Case {
    const char* call;
    const char* state;
    int result;
    const char* state_after;
  } cases[] = {
      {"processed", "", 1, "processed"},
      {"reprocess", "", 1, "reprocess"},
      {"reprocess_delay", "", 1, "reprocess_delay"},
      {"exported", "exported", 1, "exported"},
      {"exported", "export_error_status", 1, "export_error_status"},
      {"exported", "processed", 0, "in_process"},  // not an export state: refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.state);
    SetState(batch_id_, "created");
    // Each case starts from a claimed batch, so the refused call at the end of the table can be
    // seen to leave it at in_process.
    ASSERT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, "toprocess"), 1);
    std::string call = c.call;
    // The four numbers are documents, images, errors and documents to configure, in that order.
    // For a reprocess the last argument chooses between reprocess and reprocess_delay, and no
    // counters are passed.
    int result = call == "processed" ? qmk_batch::set_processed_status(*client_, batch_id_, 7, 9, 1, 2)
                 : call == "exported"
                     ? qmk_batch::set_exported_status(*client_, batch_id_, c.state, 7, 9, 1, 2)
                     : qmk_batch::set_reprocess_status(*client_, batch_id_, "", call == "reprocess_delay");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(State(batch_id_), c.state_after);
  }
  // The counters of the last successful call with counters stand in the row.
  qmk_recordset rs(*client_);
  rs.add_param_id("id", batch_id_);
  ASSERT_TRUE(
      rs.do_select("SELECT batch_documents, batch_images, batch_errors, batch_toconfig FROM "
                   "qmv_batches_status WHERE id_batch = :id"));
  // Four different numbers, so that swapped columns would show.
  EXPECT_EQ(rs.get_val_string("batch_documents") + " " + rs.get_val_string("batch_images") + " " +
                rs.get_val_string("batch_errors") + " " + rs.get_val_string("batch_toconfig"),
            "7 9 1 2");
  EXPECT_EQ(qmk_batch::set_processed_status(*client_, "no-such-batch", 1, 1, 0, 0), 0);
}

TEST_P(BatchPassTest, AnExportedOrReprocessedBatchCanBeClaimedAgain) {
  SetState(batch_id_, "ready_to_export");
  ASSERT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, "toexport"), 1);
  ASSERT_EQ(qmk_batch::set_exported_status(*client_, batch_id_, "export_error_status", 1, 1, 0, 0), 1);
  SetState(batch_id_, "ready_to_export");
  EXPECT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, "toexport"), 1);

  SetState(batch_id_, "created");
  ASSERT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, "toprocess"), 1);
  // No SetState follows this call, so the setter itself has to free the claim. If it did not, the
  // batch would be listed for processing but no server could take it.
  ASSERT_EQ(qmk_batch::set_reprocess_status(*client_, batch_id_, "", 1), 1);
  EXPECT_EQ(Names(ForProcess()), std::vector<std::string>{"Lote 1"});
  EXPECT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, "toprocess"), 1);
}

// Shows the order in which the rule decides. Post-classification comes first if the stage is on
// and not done yet, then "processed" if documents wait and the job indexes, then approval if the
// job approves, and export otherwise. Waiting documents alone do not hold a batch back: without
// indexing they go on to approval or export.
TEST(BatchStageRuleTest, NextStateFollowsTheTable) {
  struct Case {
    bool post_class, post_classified, waiting, indexes, approves;
    const char* next;
  } cases[] = {
      {true, false, false, false, false, "post_class"},        {true, false, true, true, true, "post_class"},
      {true, true, false, false, false, "ready_to_export"},    {false, false, true, true, false, "processed"},
      {false, false, true, true, true, "processed"},           {false, false, true, false, false, "ready_to_export"},
      {false, false, false, true, false, "ready_to_export"},   {false, false, true, false, true, "ready_to_approval"},
      {false, false, false, false, true, "ready_to_approval"}, {true, true, true, true, false, "processed"},
  };
  for (const auto& c : cases) {
    // The facts are filled by position, so the table's columns have to follow the order of the
    // struct's members.
    BatchStageRule::Facts facts{c.post_class, c.post_classified, c.waiting, c.indexes, c.approves};
    EXPECT_EQ(BatchStageRule::NextState(facts), c.next);
    // Documents waiting for pre-classification come first, whatever the rest says.
    facts.documents_wait_for_preclass = true;
    EXPECT_EQ(BatchStageRule::NextState(facts), "pre_class");
    EXPECT_EQ(BatchStageRule::StateAfterInput(facts), "pre_class");
    facts.documents_wait_for_preclass = false;
    // An empty result means that the batch keeps its present state.
    EXPECT_EQ(BatchStageRule::StateAfterInput(facts), "");
  }
}

// Runs the same decision on a loaded batch, where the facts come from the job's settings and the
// fields of its documents. Documents in manual_index, toconfigure or toreview count as waiting;
// those in processed, system_indexed or user_indexed do not.
TEST_P(BatchPassTest, CheckBatchStageMovesTheProcessedBatchOn) {
  struct Case {
    const char* post_class_stage;
    const char* index;
    const char* approval;
    const char* document_state;
    const char* post_classified;
    const char* next;
  } cases[] = {
      // A job that never stored "job_flow_index" indexes by hand, as its flow page shows it.
      {"0", nullptr, "0", "manual_index", "", "processed"},
      {"1", "0", "0", "processed", "", "post_class"},
      {"1", "0", "0", "processed", "true", "ready_to_export"},
      {"0", "1", "0", "manual_index", "", "processed"},
      {"0", "1", "1", "toconfigure", "", "processed"},
      {"0", "1", "0", "toreview", "", "processed"},
      {"0", "1", "0", "system_indexed", "", "ready_to_export"},
      {"0", "0", "0", "manual_index", "", "ready_to_export"},
      {"0", "0", "1", "processed", "", "ready_to_approval"},
      {"0", "1", "1", "user_indexed", "", "ready_to_approval"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.post_class_stage) + (c.index ? c.index : "-") + c.approval + " " + c.document_state);
    qmk_job::set_param(*client_, job_id_, "job_flow_post_class_stage", c.post_class_stage);
    if (c.index) qmk_job::set_param(*client_, job_id_, "job_flow_index", c.index);
    qmk_job::set_param(*client_, job_id_, "job_flow_approval", c.approval);
    SetState(batch_id_, "processed");
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, "")) << batch.GetLastErrorText();
    for (int i = 0; i < batch.GetFS().get_item_count(); ++i) {
      batch.GetFS().get_item(i)->set_FieldValue("doc_status", c.document_state, 0);
      batch.GetFS().get_item(i)->set_FieldValue("sys_postclass", c.post_classified, 0);
    }
    // The last argument 1 asks for the stage after processing; 0, used in the tests below, asks
    // for the one after input.
    EXPECT_EQ(qmk_batch::check_batch_stage(*client_, batch, "", 1), 1);
    EXPECT_EQ(State(batch_id_), c.next);
    // The loaded object has to follow the database, or a later save from it could work with the
    // old state.
    EXPECT_EQ(batch.GetStatus(), c.next);
  }
}

// A batch just created stays where it is, the processing server takes it from there; one whose
// documents wait for pre-classification goes to that list first.
TEST_P(BatchPassTest, CheckBatchStageSendsANewBatchToProcessingOrPreclassification) {
  for (const char* document_state : {"toprocess", "topreclass"}) {
    SCOPED_TRACE(document_state);
    SetState(batch_id_, "created");
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, ""));
    // Every document gets the same status, so this test does not show what a mixed batch would do.
    for (int i = 0; i < batch.GetFS().get_item_count(); ++i)
      batch.GetFS().get_item(i)->set_FieldValue("doc_status", document_state, 0);
    // With 0 the batch moves only for pre-classification; otherwise the empty result of the rule
    // leaves it at "created".
    EXPECT_EQ(qmk_batch::check_batch_stage(*client_, batch, "", 0), 1);
    EXPECT_EQ(State(batch_id_), std::string(document_state) == "topreclass" ? "pre_class" : "created");
  }
}

// One batch along the whole flow of a job with both classification stages: each stage hands
// it to the next and no stage gives it back to the list it came from.
TEST_P(BatchPassTest, ABatchGoesThroughBothClassificationStagesToExport) {
  qmk_job::set_param(*client_, job_id_, "job_flow_post_class_stage", "1");
  qmk_job::set_param(*client_, job_id_, "job_flow_index", "1");
  qmk_job::set_param(*client_, job_id_, "job_flow_approval", "0");
  // Plays one stage: loads the batch afresh, sets what that stage would have written to the
  // documents, and returns the state the batch was moved to. A null pointer leaves a field alone,
  // whereas an empty string overwrites it.
  const auto step = [&](const char* document_state, const char* post_classified, int after_processing) {
    C_Varnex_Batch batch(*client_, 0, nullptr);
    EXPECT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, ""));
    for (int i = 0; i < batch.GetFS().get_item_count(); ++i) {
      if (document_state) batch.GetFS().get_item(i)->set_FieldValue("doc_status", document_state, 0);
      if (post_classified) batch.GetFS().get_item(i)->set_FieldValue("sys_postclass", post_classified, 0);
    }
    EXPECT_EQ(qmk_batch::check_batch_stage(*client_, batch, "", after_processing), 1);
    return State(batch_id_);
  };
  SetState(batch_id_, "created");
  EXPECT_EQ(step("topreclass", "", 0), "pre_class");  // created with the pre-classification stage
  // Stands in for the end of pre-classification, which puts the batch back among those waiting for
  // processing.
  SetState(batch_id_, "created");                     // pre-classification finished: to processing
  EXPECT_EQ(step("toprocess", nullptr, 0), "created");
  // The documents are not marked as post-classified yet, so the stage that the job has switched on
  // takes the batch.
  EXPECT_EQ(step("processed", nullptr, 1), "post_class");      // processed
  // The mark "true" is what keeps the batch from returning to post_class. Indexing is on, but no
  // document waits for it and approval is off, which leaves export.
  EXPECT_EQ(step("processed", "true", 1), "ready_to_export");  // post-classification finished
}

TEST(BatchStatesTest, ReprocessDelayIsABatchState) {
  // The state must be known and must also count as open, because a closed batch is refused by an
  // ordinary load and could not be processed again.
  EXPECT_TRUE(IsBatchState("reprocess_delay"));
  EXPECT_FALSE(IsClosedBatchState("reprocess_delay"));
}

CORE_INSTANTIATE_ENGINES(BatchPassTest);

}  // namespace
