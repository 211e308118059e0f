/*
 * Checks the CSV source against a real test database: records are inserted, the source is called
 * until it returns false, and the joined pieces are compared with the expected text. The first
 * record is compared character by character and the rest are counted.
 */
#include "qmk_report_csv_source.h"

#include <core/tests/CoreTestDatabase.h>

#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

class ReportCsvSourceTest : public EngineTest {};

// 1,201 records, the first with a description full of CSV's own marks, read as three pieces
// on a connection of the source's own.
TEST_P(ReportCsvSourceTest, TheRecordsComeInPiecesEachWhollyQuotedAndNoneTwice) {
  // The recursive query counts i from 1 to 1200, which with the first record makes 1,201.
  for (const char* sql : {
           "INSERT INTO qmv_users (id, name, type) VALUES ('U1', 'ana', 'admin')",
           "INSERT INTO qmv_jobs (id_job, job_name) VALUES ('J1', 'Facturas')",
           "INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, to_obj_id, "
           "to_obj_type) VALUES ('2026-03-01 08:00:00', 'U1', 'JobLinked', '=1+2 \"q\"; and\nmore', 1, 2, 'J1', 'job')",
           "INSERT INTO qmv_user_activity (logdate, id_usr, activity, code, seconds) "
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
           "SELECT '2026-03-02 00:00:00', 'U1', 'UserLogon', 5, i FROM n",
       }) {
    qmk_recordset rs(*client_);
    ASSERT_GE(rs.do_execute(sql), 0) << rs.last_error();
  }
  qmk_report_filter filter;
  qmk_report_csv_source source(client_->db().settings(), filter, 1, false);
  std::string file, chunk;
  int pieces = 0;
  while (source(chunk)) {
    file += chunk;
    ++pieces;
  }
  EXPECT_EQ(pieces, 3);
  // A finished source must go on saying so when called again.
  EXPECT_FALSE(source(chunk));
  // Inner quotes are doubled, values that are missing become empty quoted fields, and a text
  // starting with "=" gets an apostrophe so that a spreadsheet does not take it for a formula.
  const std::string first =
      "\"ana\";\"2026/03/01 08:00:00\";\"JobLinked\";\"Facturas\";\"\";\"\";\"'=1+2 \"\"q\"\"; and\nmore\";\"1\";\"2\";"
      "\"job\";\"J1\"\n";
  ASSERT_GE(file.size(), first.size());
  EXPECT_EQ(file.substr(0, first.size()), first);
  // The first record has a line break inside its quotes, so it is cut off before the rest is
  // counted by lines.
  std::istringstream lines(file.substr(first.size()));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_NE(line.find("\"UserLogon\""), std::string::npos) << line;
  }
  EXPECT_EQ(count, 1200);
}

CORE_INSTANTIATE_ENGINES(ReportCsvSourceTest);

}  // namespace
