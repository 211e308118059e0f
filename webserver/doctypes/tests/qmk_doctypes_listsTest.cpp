// The lists of the document types pages on both engines: the job's types under each filter
// code and search text, the editors of the filter box, and the spreadsheet headers under the
// period boxes, with the download's text.
#include "_download_jobcfg_doctypes_xls_resource.h"
#include "qmk_doctypes_query.h"
#include "qmk_doctypes_xls_query.h"

#include <core/tests/CoreTestDatabase.h>

#include <core/db/DbLease.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>

#include <gtest/gtest.h>

namespace {

constexpr const char* kJob = "11111111-1111-1111-1111-111111111111";
constexpr const char* kOtherJob = "22222222-2222-2222-2222-222222222222";
// Used twice: as the editor's id in the inserted rows and as a filter code, where a user id in
// place of a code starting with an asterisk narrows the list to that editor's types.
constexpr const char* kEva = "AAAAAAAA-0000-0000-0000-000000000001";

class DoctypesListsTest : public EngineTest {
 protected:
  // Returns void because the fatal gtest assertions can only be used in such a function. A
  // negative result counts as failure, so a statement that touches zero rows still passes.
  void Exec(const std::string& sql) {
    qmk_recordset rs(*client_);
    ASSERT_GE(rs.do_execute(sql), 0) << rs.last_error() << "\n" << sql;
  }
  void SetUp() override {
    EngineTest::SetUp();
    Exec(std::string("INSERT INTO qmv_users (id, name, type) VALUES ('") + kEva + "', 'eva', 'editor')");
    // id, job, name, status, editor, created
    const char* rows[][6] = {
        {"T1", kJob, "Factura Norte", "toconfigure", kEva, "2026-03-01 10:00:00"},
        {"T2", kJob, "Albarán 100% \"bueno\"", "configured", "", "2026-03-03 10:00:00"},
        {"T3", kJob, "factura_sur", "0", "", "2026-03-02 10:00:00"},
        {"T4", kJob, "Otro", "toreview", kEva, "2026-03-04 10:00:00"},
        {"T5", kOtherJob, "Factura ajena", "toconfigure", "", "2026-03-05 10:00:00"},
    };
    // An empty editor has to become an unquoted NULL. Written as '' it would be an id that matches
    // no user rather than a missing editor. The creation time also serves as the update time, so a
    // test that needs them apart changes updated afterwards.
    for (const auto& row : rows) {
      const std::string editor = *row[4] ? std::string("'") + row[4] + "'" : "NULL";
      Exec(std::string("INSERT INTO qmv_jobtypes (id_type, id_job, name, version, uses, status, editstatus, "
                       "id_edituser, created, updated) VALUES ('") +
           row[0] + "', '" + row[1] + "', '" + Quoted(row[2]) + "', 1, 2, '" + row[3] + "', 0, " + editor + ", '" +
           row[5] + "', '" + row[5] + "')");
    }
  }
  static std::string Quoted(std::string text) {
    // Doubles each apostrophe for use in an SQL literal. The step of two passes both the inserted
    // and the original one; with a smaller step the loop would find the same apostrophe again and
    // never end. For a'b the match is at 1, the text becomes a''b and the search goes on at 3.
    for (std::size_t at = 0; (at = text.find('\'', at)) != std::string::npos; at += 2) text.insert(at, "'");
    return text;
  }
  // Runs the list statement for kJob and gives each row as "id:editor" in the order the database
  // returned it, so a case checks selection, order and the joined user name at once. A type
  // without an editor ends in a bare colon, as in "T2:". T5 belongs to the other job and must not
  // turn up under any filter.
  std::vector<std::string> Ids(const std::string& filter, const std::string& search) {
    DbLease lease = client_->db();
    const qmk_doctypes_statement list = qmk_doctypes_list(lease.dialect(), kJob, filter, search);
    qmk_recordset rs(lease);
    qmk_doctypes_bind(rs, list);
    EXPECT_TRUE(rs.do_select(list.sql)) << rs.last_error();
    std::vector<std::string> ids;
    for (; !rs.is_eof(); rs.move_next())
      ids.push_back(rs.get_val_string("id_type") + ":" + rs.get_val_string("editusername"));
    return ids;
  }
};

// The full list runs T4, T2, T3, T1, which is by creation date from March 4 back to March 1 and
// not by id. Searching "factura" also finds "Factura Norte", so case is ignored. The LIKE
// wildcards must count as plain characters: "n_rte" would otherwise match "Norte", and "%" would
// match all four types instead of only the name holding a percent sign. The last case shows that
// filter and search apply together.
TEST_P(DoctypesListsTest, TypesUnderEachFilterAndSearchNewestFirst) {
  struct Case {
    const char* filter;
    const char* search;
    std::vector<std::string> ids;
  } cases[] = {
      {"*", "", {"T4:eva", "T2:", "T3:", "T1:eva"}},
      {"*system", "", {"T2:", "T3:"}},
      {"*unused", "", {"T1:eva"}},
      {kEva, "", {"T4:eva", "T1:eva"}},
      {"*", "factura", {"T3:", "T1:eva"}},
      {"*", "n_rte", {}},
      {"*", "a_sur", {"T3:"}},
      {"*", "100%", {"T2:"}},
      {"*", "%", {"T2:"}},
      {"*", "\"bueno\"", {"T2:"}},
      {"*system", "factura", {"T3:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.search);
    EXPECT_EQ(Ids(c.filter, c.search), c.ids);
  }
}

// The user edits both T1 and T4 but must be listed once, and the types with a NULL editor must not
// add an empty entry. Hence exactly one row is expected.
TEST_P(DoctypesListsTest, EditorsOfTheJobsTypesOnce) {
  const qmk_doctypes_statement editors = qmk_doctypes_editors(kJob);
  qmk_recordset rs(*client_);
  qmk_doctypes_bind(rs, editors);
  ASSERT_TRUE(rs.do_select(editors.sql)) << rs.last_error();
  ASSERT_FALSE(rs.is_eof());
  EXPECT_EQ(rs.get_val_string("name"), "eva");
  rs.move_next();
  EXPECT_TRUE(rs.is_eof());
}

// Headers of T1 (created and modified 2026-03-01 10:00) and T3 (2026-03-02 10:00), both with a
// master key, and of T2, which has none; "now" is 2026-03-02 15:00 or 2026-04-05 12:00.
TEST_P(DoctypesListsTest, HeadersUnderThePeriodsAndTheirDownload) {
  // T2 gets a header below but no master key, so a query that did not require the key would bring
  // in an extra row.
  Exec("INSERT INTO varnsys_masterkey_types (SVKEY, IDTYPE, USES) VALUES ('K1', 'T1', 0), ('K3', 'T3', 0)");
  Exec(
      "INSERT INTO varnsys_xls_headers (id, idtype, header_text, header_pos) VALUES ('H1', 'T1', 'Fecha,\"Importe\"', "
      "0), ('H3', 'T3', 'Código', 0), ('H2', 'T2', 'Sin clave', 0)");
  // Places the two updates at the start and in the middle of the last day of March. An upper bound
  // of March 31 00:00 would still keep T3 but lose T1, so only a bound reaching to April 1 passes
  // the previous-month cases.
  Exec("UPDATE qmv_jobtypes SET updated = '2026-03-31 00:00:00' WHERE id_type = 'T3'");
  Exec("UPDATE qmv_jobtypes SET updated = '2026-03-31 10:00:00' WHERE id_type = 'T1'");
  struct Case {
    const char* now;
    qmk_xls_period created, modified;
    std::vector<std::string> keys;
  } cases[] = {
      {"2026-03-02 15:00:00", qmk_xls_period::None, qmk_xls_period::None, {"K1", "K3"}},
      {"2026-03-02 15:00:00", qmk_xls_period::Today, qmk_xls_period::None, {"K3"}},
      {"2026-03-02 15:00:00", qmk_xls_period::Yesterday, qmk_xls_period::None, {"K1"}},
      {"2026-03-02 15:00:00", qmk_xls_period::ThisMonth, qmk_xls_period::Today, {}},
      // The previous month keeps its last day whole: 00:00 and 10:00 that day are inside.
      {"2026-04-05 12:00:00", qmk_xls_period::None, qmk_xls_period::LastMonth, {"K1", "K3"}},
      {"2026-04-05 12:00:00", qmk_xls_period::LastMonth, qmk_xls_period::LastMonth, {"K1", "K3"}},
  };
  // Both periods must hold together. In the fourth case both types were created this month, but
  // their updates on March 31 lie outside the day of March 2, so nothing is left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const qmk_xls_where where = qmk_xls_where_clause(c.created, c.modified, *ParseDbTime(c.now));
    qmk_recordset rs(*client_);
    qmk_xls_bind(rs, where);
    // The order is added here so that the expected keys do not depend on the order in which an
    // engine happens to return rows.
    ASSERT_TRUE(rs.do_select(qmk_xls_headers_query(where) + " ORDER BY SVKEY")) << rs.last_error();
    std::vector<std::string> keys;
    for (; !rs.is_eof(); rs.move_next()) keys.push_back(rs.get_val_string("SVKEY"));
    EXPECT_EQ(keys, c.keys);
  }
  std::string text;
  // Yesterday, seen from March 2, leaves only K1, so the text is the caption line and one row. The
  // captions are written just as they are passed in: two here, although the row has six values.
  // The header text holds a comma and quotes, which shows that the quoting also works on data read
  // from the database.
  const qmk_xls_where where =
      qmk_xls_where_clause(qmk_xls_period::Yesterday, qmk_xls_period::None, *ParseDbTime("2026-03-02 15:00:00"));
  ASSERT_TRUE(write_xls_headers_csv(client_->db(), where, {"SVKEY", "Cabecera"}, text));
  EXPECT_EQ(text,
            "\"SVKEY\",\"Cabecera\"\n\"K1\",\"Fecha,\"\"Importe\"\"\",\"Factura Norte\",\"1\",\"2026-03-01 10:00:00\","
            "\"2026-03-31 10:00:00\"\n");
}

CORE_INSTANTIATE_ENGINES(DoctypesListsTest);

}  // namespace
