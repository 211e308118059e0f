/*
 * Runs the batch grid's page query against a small fixed set of rows and compares the batch names
 * it returns. SetUp fills jobs, users, entities and batch rows through plain SQL, and each test
 * starts from Filter(), changes a few members and reads the result through Names or PagedNames.
 * Paging works by position: the last row of a page supplies the point after which the next one
 * starts, so the order has to be total. The remaining tests cover the columns of a row, the calls
 * that change or read its entity and users, and the stored text form of a sort.
 */
#include "CoreTestDatabase.h"

#include <core/batch/BatchGridQuery.h>
#include <core/batch/qmk_batch.h>
#include <core/db/qmk_recordset.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kJobA = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr const char* kJobB = "BBBBBBBB-0000-4000-8000-000000000002";
// Its batch N-001 belongs to ana and to her entity, so just the job list of the filter can keep it
// out of the results.
constexpr const char* kJobHidden = "CCCCCCCC-0000-4000-8000-000000000003";
constexpr const char* kAna = "0000000A-0000-4000-8000-00000000000A";
constexpr const char* kLuis = "0000000B-0000-4000-8000-00000000000B";

// The batch grid's pages: the user's jobs, the owner and entity restrictions, the search in
// names and states without regard to case, the sort and its total order, the left joins.
class BatchGridQueryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Exec("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" + std::string(kJobA) + "', 'Facturas')");
    Exec("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" + std::string(kJobB) + "', 'Albaranes')");
    Exec("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" + std::string(kJobHidden) + "', 'Nominas')");
    // Users go in before the batch rows, whose owner and editor columns refer to these ids.
    for (auto [id, name] : {std::pair{kAna, "ana"}, std::pair{kLuis, "luis"}})
      Exec("INSERT INTO qmv_users (id, name, email, fullname, type, active) VALUES ('" + std::string(id) + "', '" +
           name + "', '', '', 'operator', 1)");
    Exec("INSERT INTO varnsys_entities (id, name) VALUES ('E1', 'Norte')");
    Exec("INSERT INTO varnsys_entities (id, name) VALUES ('E2', 'Sur')");
    // Ana belongs to E1 alone. That makes E2 the entity she must not see under the entity
    // restriction, and A-001, without any entity, is hidden by it too.
    Exec("INSERT INTO qmv_entities_users (user_id, entity_id) VALUES ('" + std::string(kAna) + "', 'E1')");
    // name, job, status, errors, owner, editor, entity
    Add("F-001", kJobA, "processed", 3, kAna, kAna, "E1");
    Add("F-002", kJobA, "processing_error", 0, kLuis, "", "E2");
    Add("A-001", kJobB, "export_error_status", 7, "", kLuis, "");
    Add("A-002", kJobB, "Exported", 3, kAna, "", "E1");
    Add("N-001", kJobHidden, "processed", 9, kAna, kAna, "E1");
  }

  void Exec(const std::string& sql) {
    qmk_recordset rs(*client_);
    rs.execute_or_throw(sql);
  }
  // Inserts one batch row whose id is derived from its name: the dash is dropped, so F-001 gives
  // an id ending in 00000000F001. Ids therefore sort like the names, and the expected order of
  // ties can be read off the names. Names must keep the form of one letter, a dash and three
  // digits.
  void Add(const std::string& name, const char* job, const std::string& status, int errors, const std::string& owner,
           const std::string& editor, const std::string& entity) {
    qmk_recordset rs(*client_);
    rs.add_param("id", "DDDDDDDD-0000-4000-8000-" + std::string(8, '0') + name.substr(0, 1) + name.substr(2));
    rs.add_param("job", job);
    rs.add_param("name", name);
    rs.add_param("status", status);
    rs.add_param("errors", errors);
    // An empty owner, editor or entity is stored as NULL, not as empty text, so that the left
    // joins and the sorting of missing values are really exercised.
    owner.empty() ? rs.add_param_null("owner") : rs.add_param("owner", owner);
    editor.empty() ? rs.add_param_null("editor") : rs.add_param("editor", editor);
    entity.empty() ? rs.add_param_null("entity") : rs.add_param("entity", entity);
    rs.execute_or_throw(
        "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, batch_errors, id_owner, id_usr, "
        "entity_id) VALUES (:id, :job, :name, :status, :errors, :owner, :editor, :entity)");
  }
  // The starting point of the tests: ana looking at jobs A and B, without restrictions or search.
  BatchGridFilter Filter() const {
    BatchGridFilter filter;
    filter.job_ids = {kJobA, kJobB};
    filter.user_id = kAna;
    return filter;
  }
  // Batch names in the order the query returns them. The default limit of 70 is far above the
  // number of rows here, so one call reads the whole list.
  std::vector<std::string> Names(const BatchGridFilter& filter,
                                 const std::optional<BatchGridPosition>& after = std::nullopt, int limit = 70) {
    std::vector<std::string> names;
    for (const auto& row : BatchGridQuery::Page(*client_, filter, after, limit)) names.push_back(row.batch_name);
    return names;
  }
  // Every row, read `limit` at a time, each page after the last row of the one before.
  std::vector<std::string> PagedNames(const BatchGridFilter& filter, int limit) {
    std::vector<std::string> names;
    std::optional<BatchGridPosition> after;
    // The bound keeps a position that fails to advance from looping forever. Six rows read one at
    // a time need seven calls, well below it.
    for (int pages = 0; pages < 20; ++pages) {
      const auto rows = BatchGridQuery::Page(*client_, filter, after, limit);
      for (const auto& row : rows) names.push_back(row.batch_name);
      // A page that is not full is the last one. When the rows divide evenly, as with 6 rows and a
      // limit of 2, one more empty page ends the loop, and leaving here also avoids calling back()
      // on it.
      if (static_cast<int>(rows.size()) < limit) break;
      after = rows.back().position;
    }
    return names;
  }
};

TEST_P(BatchGridQueryTest, VisibilityAndSearchCases) {
  struct Case {
    const char* what;
    bool only_own;
    bool only_own_entities;
    const char* search;
    std::vector<std::string> expected;  // sorted by name
  };
  // A search has to match the name or the state, and it is combined with the restrictions, not an
  // alternative to them: F-002 belongs to luis, so ana finds nothing when limited to her own
  // batches. "ERROR" finds processing_error and export_error_status. "%" finds nothing, because it
  // is compared as a character.
  const std::vector<Case> cases = {
      {"the user's jobs only", false, false, "", {"A-001", "A-002", "F-001", "F-002"}},
      {"own batches", true, false, "", {"A-002", "F-001"}},
      {"own entities", false, true, "", {"A-002", "F-001"}},
      {"own batches of own entities", true, true, "", {"A-002", "F-001"}},
      {"error in states of any case", false, false, "ERROR", {"A-001", "F-002"}},
      {"name without regard to case", false, false, "f-00", {"F-001", "F-002"}},
      {"state of other case", false, false, "exported", {"A-002"}},
      {"own and a matching name of another owner", true, false, "F-002", {}},
      {"wildcards are text", false, false, "%", {}},
  };
  for (const auto& c : cases) {
    BatchGridFilter filter = Filter();
    filter.only_own = c.only_own;
    filter.only_own_entities = c.only_own_entities;
    filter.search = c.search;
    auto names = Names(filter);
    // This test is about which rows appear, so the order is taken out of the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected) << c.what;
  }
}

TEST_P(BatchGridQueryTest, SortsByColumnThenIdAndPages) {
  struct Case {
    int column;
    bool descending;
    std::vector<std::string> expected;
  };
  // The direction applies to the id as well as to the column. Descending by errors, F-001 and
  // A-002 both have 3, and F-001 comes first because its id is higher. Missing editors or owners
  // sort below any name, so they lead when ascending and close the list when descending.
  const std::vector<Case> cases = {
      {4, true, {"A-001", "F-001", "A-002", "F-002"}},    // errors 7, 3, 3, 0: ties by id, descending
      {1, false, {"A-001", "A-002", "F-001", "F-002"}},   // name
      {0, false, {"A-001", "A-002", "F-001", "F-002"}},   // job name, then id
      {10, false, {"A-002", "F-002", "F-001", "A-001"}},  // editor: none first, then ana, luis
      {9, true, {"F-002", "F-001", "A-002", "A-001"}},    // owner: luis, ana (by id desc), none last
  };
  for (const auto& c : cases) {
    BatchGridFilter filter = Filter();
    filter.sort = {c.column, c.descending};
    EXPECT_EQ(Names(filter), c.expected) << "column " << c.column;
  }
  BatchGridFilter filter = Filter();
  // An empty job list means no jobs, not no restriction; a user without jobs must see no rows.
  filter.job_ids.clear();
  EXPECT_TRUE(Names(filter).empty());
}

// Each page reads on after the last row of the one before: for every column in both
// directions, with ties, NULLs and a search, the pages together are the whole list once.
TEST_P(BatchGridQueryTest, PagesReadOnAfterTheLastRowInEveryOrder) {
  // With these two rows four batches share 3 errors, so page limits of 1 and 2 are sure to cut
  // through a group of ties.
  Add("F-003", kJobA, "processed", 3, "", kAna, "E1");
  Add("A-003", kJobB, "processed", 3, kLuis, "", "");
  // Two rows get the same date and a third an earlier one, which puts ties into the date column
  // too.
  Exec("UPDATE qmv_batches_status SET date_created = '2026-05-01 10:00:00' WHERE batch_name IN ('F-001', 'A-003')");
  Exec("UPDATE qmv_batches_status SET date_created = '2026-04-30 09:00:00' WHERE batch_name = 'F-002'");
  // Each of the six visible names contains a zero, so the second search keeps the whole list while
  // still sending the paging through the search condition.
  for (const char* search : {"", "0"}) {
    for (int column = 0; column < BatchGridSort::kColumns; ++column) {
      for (bool descending : {false, true}) {
        BatchGridFilter filter = Filter();
        filter.search = search;
        filter.sort = {column, descending};
        const auto whole = Names(filter);
        EXPECT_EQ(whole.size(), 6u);
        // A limit of 1 or 2 fills its last page exactly and ends on an empty one, while 4 ends on
        // a page of two.
        for (int limit : {1, 2, 4})
          EXPECT_EQ(PagedNames(filter, limit), whole)
              << "column " << column << (descending ? " descending" : " ascending") << ", " << limit << " a page";
      }
    }
  }
  BatchGridFilter filter = Filter();
  filter.sort = {1, false};
  const auto first = BatchGridQuery::Page(*client_, filter, std::nullopt, 2);
  ASSERT_EQ(first.size(), 2u);
  // By name the list runs A-001, A-002, A-003, F-001 and so on, so the page after A-002 starts at
  // A-003.
  EXPECT_EQ(Names(filter, first.back().position, 2), (std::vector<std::string>{"A-003", "F-001"}));
}

TEST_P(BatchGridQueryTest, RowsCarryNamesAndKeysWithEmptyEditorAndOwner) {
  BatchGridFilter filter = Filter();
  filter.search = "A-001";
  const auto rows = BatchGridQuery::Page(*client_, filter, std::nullopt, 70);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].job_name, "Albaranes");
  // The key joins job name, job id and batch name as name@id\batch.
  EXPECT_EQ(rows[0].batch_key(), std::string("Albaranes@") + kJobB + "\\A-001");
  EXPECT_EQ(rows[0].editor, "luis");
  EXPECT_EQ(rows[0].owner, "");
  EXPECT_EQ(rows[0].errors, 7);
  filter.search = "F-001";
  EXPECT_EQ(BatchGridQuery::Page(*client_, filter, std::nullopt, 70).at(0).entity_name, "Norte");
}

TEST_P(BatchGridQueryTest, EntityAndInfoOfTheRow) {
  // The id that Add derives for F-001, whose editor is ana until the next call.
  const std::string id = "DDDDDDDD-0000-4000-8000-00000000F001";
  // Changing the entity also records the given user as editor, whereas the owner stays ana.
  EXPECT_TRUE(qmk_batch::set_entity(*client_, kLuis, id, "E2"));
  std::string editor, owner, imap;
  ASSERT_TRUE(qmk_batch::get_batch_info(*client_, id, editor, owner, imap));
  EXPECT_EQ(editor, kLuis);
  EXPECT_EQ(owner, kAna);
  EXPECT_TRUE(qmk_batch::set_entity(*client_, kLuis, id, ""));
  BatchGridFilter filter = Filter();
  filter.search = "F-001";
  // The row stays in the grid once its entity is cleared, with an empty entity id.
  EXPECT_EQ(BatchGridQuery::Page(*client_, filter, std::nullopt, 70).at(0).entity_id, "");
  EXPECT_FALSE(qmk_batch::get_batch_info(*client_, "DDDDDDDD-0000-4000-8000-0000000FFFFF", editor, owner, imap));
  EXPECT_TRUE(qmk_batch::set_status(*client_, kJobA, id, "F-001", "unknow", kAna, ""));
}

// A stored sort is "column;flag", where the flag is 1 for descending and 0 for ascending. Text
// that does not fit exactly, by a missing part, a third part, a column outside 0 to 10 or another
// flag, gives column 4 descending, so a bad stored value still yields a usable sort.
TEST(BatchGridSortTest, ParsesTheStoredSort) {
  struct Case {
    const char* text;
    int column;
    bool descending;
  };
  for (const Case& c : std::vector<Case>{{"5;0", 5, false},
                                         {"0;1", 0, true},
                                         {"10;0", 10, false},
                                         {"", 4, true},
                                         {"3", 4, true},
                                         {"x;0", 4, true},
                                         {"11;0", 4, true},
                                         {"-1;0", 4, true},
                                         {"2;2", 4, true},
                                         {"2;0;1", 4, true}}) {
    const BatchGridSort sort = BatchGridSort::Parse(c.text);
    EXPECT_EQ(sort.column, c.column) << c.text;
    EXPECT_EQ(sort.descending, c.descending) << c.text;
  }
  EXPECT_EQ((BatchGridSort{7, true}).Format(), "7;1");
}

CORE_INSTANTIATE_ENGINES(BatchGridQueryTest);

}  // namespace
