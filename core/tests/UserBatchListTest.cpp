/*
 * Puts batch and document rows straight into the database and checks which of them qmv_user lists
 * for a user, then loads a batch folder from disk. SetUp creates two users with roles in two
 * different jobs, so a list that ignored the job would show the other one's batches. AddBatch and
 * AddDocument number their rows from counters in the fixture, and Names reduces a result to batch
 * names in the order returned. The last test compares the header file's text before and after a
 * preview.
 */
#include "BatchTestSupport.h"

#include <core/batch/qmk_batch_entry.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>
#include <core/users/varn_roles.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The batch lists of a user (by role, in process, for export), the database's date texts and
// field reads, the documents-by-state view and the read-only load of a batch folder.
class UserBatchListTest : public BatchTest {
 protected:
  // The base SetUp comes first because everything after it works on client_ and on the job kJob.
  // Users are created before AddRole, which needs their ids.
  void SetUp() override {
    BatchTest::SetUp();
    job_id_ = qmk_job::resolve_job_id(*client_, kJob);
    worker_ = NewUser("ana");
    outsider_ = NewUser("luis");
    Exec("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('33333333-3333-4333-8333-333333333333', 'Contratos')");
    // The enum values are turned into their stored text by varn_sys_rolname. The worker gets these
    // five roles and no others, in the first job alone.
    for (varn_roles role :
         {varn_role_preclass, varn_role_postclass, varn_role_index, varn_role_template_cfg, varn_role_approval})
      AddRole(job_id_, *worker_, varn_sys_rolname(role));
    // One role in the second job is enough to tell "holds the role elsewhere" from "does not hold
    // it".
    AddRole("33333333-3333-4333-8333-333333333333", *outsider_, varn_sys_rolname(varn_role_preclass));
  }
  // Both users were built on *client_, so they are released before the base class tears down.
  void TearDown() override {
    worker_.reset();
    outsider_.reset();
    BatchTest::TearDown();
  }

  // Throwing on failure stops a test at a broken setup statement, where an empty list might
  // otherwise pass for a correct answer.
  void Exec(const std::string& sql) {
    qmk_recordset rs(*client_);
    rs.execute_or_throw(sql);
  }
  // After creation the account is read back by name, so the object returned holds the stored
  // record. The empty first argument means no lookup by id.
  std::unique_ptr<qmv_user> NewUser(const std::string& name) {
    auto user = std::make_unique<qmv_user>(*client_);
    EXPECT_TRUE(user->create_user(name, name + "@example.org", name, "secret-pw-1", "operator", 1));
    EXPECT_TRUE(user->load_user("", name, ""));
    return user;
  }
  // A role is a row of job, user and role text, so one user can hold several roles in the same
  // job, as worker_ does.
  void AddRole(const std::string& job_id, const qmv_user& user, const std::string& role) {
    qmk_recordset rs(*client_);
    rs.add_param_id("j", job_id);
    rs.add_param_id("u", user.id());
    rs.add_param("r", role);
    rs.execute_or_throw("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:j, :u, :r)");
  }
  // A batch row of its own id, all changed at the same time (lists then come by name).
  std::string AddBatch(const std::string& job_id, const std::string& name, const std::string& status,
                       int toconfig = 0) {
    // The counter is padded with zeros to the twelve digits of the id's last group: batch 7 ends
    // in 000000000007.
    const std::string number = std::to_string(++batches_);
    const std::string id = "0A1B2C3D-0000-4000-8000-" + std::string(12 - number.size(), '0') + number;
    qmk_recordset rs(*client_);
    rs.add_param_id("id", id);
    rs.add_param_id("job", job_id);
    rs.add_param("name", name);
    rs.add_param("status", status);
    // The worker owns every batch, including those of the second job. OTHER is still listed for
    // the outsider, which shows that roles and not ownership decide.
    rs.add_param_id("owner", worker_->id());
    rs.add_param("toconfig", toconfig);
    rs.add_param("when", *ParseDbTime("2026-12-21 11:00:05"));
    // The document counter is fixed at 3 in the row and does not follow calls to AddDocument; a
    // test that compares the two must add matching documents itself.
    rs.execute_or_throw(
        "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, id_owner, batch_documents, "
        "batch_toconfig, last_changes) VALUES (:id, :job, :name, :status, :owner, 3, :toconfig, :when)");
    return id;
  }
  void AddDocument(const std::string& batch_id, const std::string& state) {
    qmk_recordset rs(*client_);
    rs.add_param("doc", "DOC-" + std::to_string(++documents_));
    rs.add_param_id("batch", batch_id);
    rs.add_param("state", state);
    rs.execute_or_throw("INSERT INTO qmv_doc_status (id_doc, id_batch, doc_status) VALUES (:doc, :batch, :state)");
  }
  // The order is kept, so comparing with an expected list checks sorting as well as membership.
  static std::vector<std::string> Names(const std::vector<qmk_batch_entry>& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.batch_name);
    return names;
  }

  std::string job_id_;
  std::unique_ptr<qmv_user> worker_, outsider_;
  // GoogleTest builds a new fixture object for each test, so numbering restarts at 1 every time.
  int batches_ = 0, documents_ = 0;
};

TEST_P(UserBatchListTest, EachListHoldsItsStatesInTheUsersJobs) {
  // One batch for each state. NEW and BAD belong to no expected list below; they are there to be
  // left out.
  for (const auto& [name, status] : std::vector<std::pair<std::string, std::string>>{{"PRE", "pre_class"},
                                                                                     {"POST", "post_class"},
                                                                                     {"IDX", "processed"},
                                                                                     {"APR", "ready_to_approval"},
                                                                                     {"RUN", "in_process"},
                                                                                     {"OUT", "ready_to_export"},
                                                                                     {"DONE", "exported"},
                                                                                     {"FAIL", "export_error_status"},
                                                                                     {"NEW", "created"},
                                                                                     {"BAD", "processing_error"}})
    AddBatch(job_id_, name, status);
  // CFG shares the status "processed" with IDX but has 2 documents to configure. It therefore
  // appears under both index and template_cfg, while IDX, with 0, appears under index alone.
  AddBatch(job_id_, "CFG", "processed", 2);
  AddBatch("33333333-3333-4333-8333-333333333333", "OTHER", "pre_class");
  AddBatch("33333333-3333-4333-8333-333333333333", "OTHER-RUN", "in_process");

  using Names_t = std::vector<std::string>;
  struct Case {
    const qmv_user* user;
    std::string role;
    int result;
    Names_t names;
  };
  // Result 1 means the role is known, even when the list is empty, as for the outsider's "index".
  // Result 0 is for text that is no role: "processed" is a batch status, and the empty string
  // names nothing.
  const std::vector<Case> cases = {
      {worker_.get(), "preclass", 1, {"PRE"}},     {worker_.get(), "postclass", 1, {"POST"}},
      {worker_.get(), "index", 1, {"CFG", "IDX"}}, {worker_.get(), "template_cfg", 1, {"CFG"}},
      {worker_.get(), "approval", 1, {"APR"}},     {worker_.get(), "cancreatebatches", 1, {}},
      {worker_.get(), "processed", 0, {}},         {worker_.get(), "", 0, {}},
      {outsider_.get(), "preclass", 1, {"OTHER"}}, {outsider_.get(), "index", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user->get_username() + " " + c.role);
    // The list starts with one blank entry, so a call that finds nothing, or refuses the role,
    // must still clear it.
    std::vector<qmk_batch_entry> list(1);
    EXPECT_EQ(qmv_user::get_batch_list_by_user_role(*client_, *c.user, c.role, list), c.result);
    EXPECT_EQ(Names(list), c.names);
  }
  std::vector<qmk_batch_entry> list;
  EXPECT_EQ(qmv_user::get_user_batch_in_process_list(*client_, *worker_, list), 1);
  EXPECT_EQ(Names(list), (Names_t{"RUN"}));
  EXPECT_EQ(qmv_user::get_user_batch_in_process_list(*client_, *outsider_, list), 1);
  EXPECT_EQ(Names(list), (Names_t{"OTHER-RUN"}));
  EXPECT_EQ(qmv_user::get_user_batch_in_export_list(*client_, *worker_, list), 1);
  // Three states count as export: exported, export_error_status and ready_to_export. With equal
  // change times the names decide the order.
  EXPECT_EQ(Names(list), (Names_t{"DONE", "FAIL", "OUT"}));
  EXPECT_EQ(qmv_user::get_user_batch_in_export_list(*client_, *outsider_, list), 1);
  EXPECT_TRUE(list.empty());
  // A user that was never loaded gives 0, unlike the outsider above, who gives 1 with an empty
  // list.
  qmv_user nobody(*client_);
  EXPECT_EQ(qmv_user::get_user_batch_in_export_list(*client_, nobody, list), 0);
}

TEST_P(UserBatchListTest, EntriesCarryTheirJobOwnerCountersAndDocumentsByState) {
  const std::string id = AddBatch(job_id_, "CFG", "processed", 2);
  for (const char* state : {"toconfigure", "toconfigure", "manual_index"}) AddDocument(id, state);
  std::vector<qmk_batch_entry> list;
  ASSERT_EQ(qmv_user::get_batch_list_by_user_role(*client_, *worker_, "template_cfg", list), 1);
  ASSERT_EQ(list.size(), 1u);
  const qmk_batch_entry& entry = list[0];
  EXPECT_EQ(entry.JobKey(), std::string(kJob) + "@" + job_id_);
  EXPECT_EQ(entry.batch_id, id);
  EXPECT_EQ(entry.owner, "ana");
  EXPECT_EQ(entry.last_editor, "");
  // These two counters come from columns of the batch row, whereas DocumentsIn below reflects the
  // rows added to qmv_doc_status; a state without documents reads as 0.
  EXPECT_EQ(entry.documents, 3);
  EXPECT_EQ(entry.toconfig, 2);
  EXPECT_EQ(entry.DocumentsIn("toconfigure"), 2);
  EXPECT_EQ(entry.DocumentsIn("manual_index"), 1);
  EXPECT_EQ(entry.DocumentsIn("toprocess"), 0);
  EXPECT_EQ(qmk_db::db_date_tostring(*client_, entry.time_stamp), "2026-12-21 11:00:05");

  // The statistics read the same counts from the view, by the batch's id.
  qmk_recordset rs(*client_);
  rs.add_param_id("id_batch", id);
  ASSERT_TRUE(
      rs.do_select("SELECT * FROM qmv_doc_state_counters_bybatches WHERE id_batch = :id_batch "
                   "ORDER BY doc_status"))
      << rs.last_error();
  qmk_db db(*client_);
  std::vector<std::string> rows;
  for (; !rs.is_eof(); rs.move_next())
    rows.push_back(db.rs_get_fieldvalue(rs, "doc_status", "") + "=" + db.rs_get_fieldvalue(rs, "items", ""));
  // ORDER BY doc_status puts manual_index before toconfigure, whatever order the documents were
  // added in.
  EXPECT_EQ(rows, (std::vector<std::string>{"manual_index=1", "toconfigure=2"}));
}

TEST_P(UserBatchListTest, FieldReadsGiveTheDefaultForNullAndMissingFields) {
  Exec(
      "INSERT INTO qmv_process_monitor (item, description, operdate, server, job_id, batch_id) VALUES "
      "('3-10;25-100', NULL, '2026-01-02 03:04:05', 'host/prog', 'J', 'B')");
  qmk_recordset rs(*client_);
  // "NULL AS nodate" supplies a column that exists but holds no value, a case apart from a field
  // name the result lacks.
  ASSERT_TRUE(rs.do_select("SELECT item, description, operdate, server, NULL AS nodate FROM qmv_process_monitor"));
  qmk_db db(*client_);
  EXPECT_EQ(db.rs_get_fieldvalue(rs, "item", "-"), "3-10;25-100");
  EXPECT_EQ(db.rs_get_fieldvalue(rs, "description", "-"), "-");
  EXPECT_EQ(db.rs_get_fieldvalue(rs, "no_such_field", "-"), "-");
  auto date = db.rs_get_fieldvalue_date(rs, "operdate");
  // ASSERT is needed because the next line dereferences the optional.
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(qmk_db::db_date_tostring(*client_, *date), "2026-01-02 03:04:05");
  EXPECT_FALSE(db.rs_get_fieldvalue_date(rs, "nodate").has_value());
  EXPECT_FALSE(db.rs_get_fieldvalue_date(rs, "server").has_value()) << "a text that is no date";
  EXPECT_FALSE(db.rs_get_fieldvalue_date(rs, "no_such_field").has_value());
}

// The whole stream buffer is copied in one go; a file that cannot be opened gives an empty string,
// not an error.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_P(UserBatchListTest, LoadFromDirReadsAFolderWithoutCheckingItOut) {
  CreateBatch("Lote 1", 2, 1);
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob, "", 1, 0));
  const std::filesystem::path folder = std::filesystem::path(job.GetBatchesDir()) / "Lote 1";
  // The text is taken before any preview exists, as the baseline for the comparison after the
  // block.
  const std::string header = FileText(folder / "batch_config.xml");
  {
    // The block ends the life of preview and work before the file is read again, so anything
    // written while they close would show in the comparison.
    C_Varnex_Batch preview(*client_, 0, nullptr);
    ASSERT_TRUE(preview.LoadFromDir(folder.string())) << preview.GetLastErrorText();
    EXPECT_EQ(preview.GetFS().get_item_count(), 2);
    EXPECT_EQ(preview.GetStatus(), "created");
    EXPECT_EQ(preview.GetJobName(), kJob);
    EXPECT_FALSE(C_Varnex_Batch::IsLockedFS(*client_, kJob, "Lote 1"));
    // Another client may open it for work meanwhile; the preview cannot write.
    auto other = NewBatchClient();
    // Declared after its client, work is destroyed first, while that client still exists.
    C_Varnex_Batch work(*other, 0, nullptr);
    EXPECT_TRUE(work.Load(kJob, "Lote 1", 0, 0, "")) << work.GetLastErrorText();
    EXPECT_FALSE(preview.Save("processed"));
  }
  EXPECT_EQ(FileText(folder / "batch_config.xml"), header);

  C_Varnex_Batch missing(*client_, 0, nullptr);
  // "Lote 2" would sit beside the real folder but was not created, so the load must report
  // load_not_found.
  EXPECT_FALSE(missing.LoadFromDir((folder.parent_path() / "Lote 2").string()));
  EXPECT_EQ(missing.GetLastLoadError(), C_Varnex_Batch::load_not_found);
  EXPECT_FALSE(missing.LoadFromDir(""));
}

CORE_INSTANTIATE_ENGINES(UserBatchListTest);

}  // namespace
