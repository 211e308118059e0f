// The activity view with its objects: the names and job ids each object type fills, on both
// engines.
#include "CoreTestDatabase.h"

#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>

#include <map>

namespace {

// Written in upper case without braces, the form in which the view is expected to return job ids.
constexpr const char* kJob = "0A1B2C3D-0000-4000-8000-00000000000A";
constexpr const char* kBatch = "0A1B2C3D-0000-4000-8000-00000000000B";
constexpr const char* kDoc = "0A1B2C3D-0000-4000-8000-00000000000D";
constexpr const char* kType = "0A1B2C3D-0000-4000-8000-00000000000E";

class ActivityViewTest : public EngineTest {
 protected:
  // A negative result counts as failure. ASSERT_GE leaves only this helper, so SetUp goes on to
  // its next insert after a failed one.
  void Execute(const std::string& sql) {
    qmk_recordset rs(*client_);
    ASSERT_GE(rs.do_execute(sql), 0) << rs.last_error();
  }

  void SetUp() override {
    EngineTest::SetUp();
    // The rows form a chain, document to batch to job and document type to job, so each type's job
    // name can be reached from the id in its activity record.
    Execute(std::string("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('") + kJob + "', 'Facturas')");
    Execute(std::string("INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES ('") + kBatch + "', '" +
            kJob + "', 'Lote 7')");
    Execute(std::string("INSERT INTO qmv_doc_status (id_doc, id_batch) VALUES ('") + kDoc + "', '" + kBatch + "')");
    Execute(std::string("INSERT INTO qmv_jobtypes (id_type, id_job, name) VALUES ('") + kType + "', '" + kJob +
            "', 'Albarán')");
  }

  // The view's columns of the one record about `type`, by their lower-case names.
  std::map<std::string, std::string> RecordAbout(const std::string& type) {
    qmk_recordset rs(*client_);
    rs.add_param("t", type);
    EXPECT_TRUE(rs.do_select("SELECT * FROM qmv_user_activity_view2 WHERE to_obj_type = :t")) << rs.last_error();
    std::map<std::string, std::string> row;
    // An empty map tells the caller that no record was found, as a found one always has its twelve
    // columns as keys.
    if (rs.is_eof()) return row;
    for (const char* column :
         {"name", "activity", "job_name", "batches_idjob", "batches_jobname", "batch_name", "doc_idjob", "doc_jobname",
          "doc_batchname", "doctypes_idjob", "doctypes_jobname", "doctypes_name"})
      row[column] = rs.get_val_string(column);
    // Moving past the first row must reach the end; a view that joined an object to several rows
    // would fail here.
    rs.move_next();
    EXPECT_TRUE(rs.is_eof()) << "one record per object type";
    return row;
  }
};

TEST_P(ActivityViewTest, EachObjectTypeFillsItsOwnNamesAndJobIds) {
  // Ids as a caller may pass them: braces and lower case come out canonical.
  struct Record {
    const char* type;
    std::string object;
  };
  const std::vector<Record> records = {{"job", std::string("{") + kJob + "}"},
                                       {"batch", kBatch},
                                       {"document", kDoc},
                                       {"document_type", kType},
                                       {"user", "0A1B2C3D-0000-4000-8000-0000000000FF"}};
  // Records of all five types are logged before the first is read, so each lookup also shows that
  // the others do not leak into it.
  for (const Record& record : records)
    qmv_user::log_user_activity(*client_, "", "Probe", "", 1, record.object, record.type, 0);

  struct Expected {
    const char* type;
    std::map<std::string, std::string> filled;
  };
  const std::vector<Expected> cases = {
      {"job", {{"job_name", "Facturas"}}},
      {"batch", {{"batches_idjob", kJob}, {"batches_jobname", "Facturas"}, {"batch_name", "Lote 7"}}},
      {"document", {{"doc_idjob", kJob}, {"doc_jobname", "Facturas"}, {"doc_batchname", "Lote 7"}}},
      {"document_type", {{"doctypes_idjob", kJob}, {"doctypes_jobname", "Facturas"}, {"doctypes_name", "Albarán"}}},
      {"user", {}},
  };
  for (const Expected& expected : cases) {
    SCOPED_TRACE(expected.type);
    std::map<std::string, std::string> row = RecordAbout(expected.type);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row["activity"], "Probe");
    // Columns missing from the expected map must be empty: for batch, three hold values and the
    // other seven must give "". This catches an id matched against the wrong object type.
    for (const auto& [column, value] : row) {
      if (column == "activity" || column == "name") continue;
      auto filled = expected.filled.find(column);
      EXPECT_EQ(value, filled == expected.filled.end() ? "" : filled->second) << column;
    }
  }
}

TEST_P(ActivityViewTest, ARecordOfAGoneObjectKeepsItsActivity) {
  // No batch row has this id, so the view must keep the activity record although it finds nothing
  // to join to it.
  qmv_user::log_user_activity(*client_, "", "BatchDeleted", "x", 5, "0A1B2C3D-0000-4000-8000-000000000099", "batch", 0);
  std::map<std::string, std::string> row = RecordAbout("batch");
  EXPECT_EQ(row["activity"], "BatchDeleted");
  EXPECT_EQ(row["batch_name"], "");
  EXPECT_EQ(row["batches_idjob"], "");
}

}  // namespace

CORE_INSTANTIATE_ENGINES(ActivityViewTest);
