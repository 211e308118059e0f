// The batch grid's and the document list's models over more rows than they hold: scrolled to
// the end as a view draws them, then back and across, they give every row of the list's
// order, the dropped pages read again in the same sort and filter.

#include <core/tests/CoreTestDatabase.h>

#include <webserver/lists/varn_DocList_Model.h>
#include <webserver/lists/varn_JobBatches_Model.h>
#include <webserver/lists/varn_docview_catalogue.h>
#include <webserver/lists/varn_docview_query.h>

#include <core/batch/varn_dbfs.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>

#include <soci/soci.h>

#include <any>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 1500;  // 22 pages of 70, of which the models hold 8
constexpr const char* kJobA = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr const char* kJobB = "BBBBBBBB-0000-4000-8000-000000000002";
constexpr const char* kAna = "0000000A-0000-4000-8000-00000000000A";
constexpr const char* kLuis = "0000000B-0000-4000-8000-00000000000B";

// The number is padded with zeros to twelve digits, so the ids sort as text in the order of their
// numbers: Id('B', 7) ends in 000000000007. The first letter keeps batch and document ids apart.
std::string Id(char kind, int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%c0000000-0000-4000-8000-%012d", kind, n);
  return text;
}

std::string Text(const std::any& value) { return value.has_value() ? std::any_cast<std::string>(value) : ""; }

// The id (role `role` of column 0) of every row, as a view draws them: a page read, its rows
// drawn, the next page, to the end.
std::vector<std::string> ScrollToTheEnd(webui::WAbstractItemModel& model, int role, const std::function<int()>& next) {
  std::vector<std::string> ids;
  // A read that adds no rows ends the loop. The inner loop starts at the ids collected so far, so
  // each row is asked for right after its page arrives, before later pages can push it out.
  while (next() > 0)
    for (int r = static_cast<int>(ids.size()); r < model.rowCount(); ++r)
      ids.push_back(Text(model.data(model.index(r, 0), role)));
  return ids;
}

// The ids again from the last row up, then at rows far apart: dropped pages come back.
void ExpectTheSameRowsBackAndAcross(const webui::WAbstractItemModel& model, int role,
                                    const std::vector<std::string>& ids) {
  // The model is const here, so a dropped page can come back only through data() itself. ASSERT
  // stops at the first wrong row, which avoids a message for every row after it.
  for (int r = model.rowCount() - 1; r >= 0; --r)
    ASSERT_EQ(Text(model.data(model.index(r, 0), role)), ids[static_cast<size_t>(r)]) << "row " << r;
  // With 1500 rows this visits 0, 1499, 750, 1, 1429 and 70, so each step lands many pages from
  // the one before, except that row 70 is also the first row of the second page.
  for (int r : {0, model.rowCount() - 1, model.rowCount() / 2, 1, model.rowCount() - 71, 70})
    EXPECT_EQ(Text(model.data(model.index(r, 0), role)), ids[static_cast<size_t>(r)]) << "row " << r;
}

class ListWindowTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (auto [id, name] : {std::pair{kAna, "ana"}, std::pair{kLuis, "luis"}})
      Exec("INSERT INTO qmv_users (id, name, email, fullname, type, active) VALUES ('" + std::string(id) + "', '" +
           name + "', '', '', 'operator', 1)");
    Exec("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" + std::string(kJobA) + "', 'Facturas')");
    Exec("INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" + std::string(kJobB) + "', 'Albaranes')");
  }

  void Exec(const std::string& sql) { client_->db()->Execute(sql); }

  // kRows batches of two jobs: owned by luis every third, by nobody every sixth, else by ana;
  // errors 0..3 (ties over pages); every third one in "processing_error"; created on one of
  // five days.
  void FillBatches() {
    // One connection is held for the whole fill, because the transaction and the prepared
    // statement belong to its session.
    DbLease lease = client_->db();
    soci::session& sql = lease->sql();
    soci::transaction transaction(sql);
    // soci::use binds these variables by reference. The loop assigns new values to the same
    // variables and each execute sends what they hold then, so they must outlive the statement.
    std::string id, job, name, state, owner, created;
    int errors = 0;
    soci::indicator owned = soci::i_ok;
    soci::statement insert =
        (sql.prepare << "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, id_owner, "
                        "batch_errors, date_created) VALUES (:id, :job, :name, :state, :owner, :errors, :created)",
         soci::use(id, "id"), soci::use(job, "job"), soci::use(name, "name"), soci::use(state, "state"),
         soci::use(owner, owned, "owner"), soci::use(errors, "errors"), soci::use(created, "created"));
    for (int i = 0; i < kRows; ++i) {
      id = Id('B', i);
      job = i % 2 ? kJobB : kJobA;
      char text[32];
      // 7919 and 1500 have no common factor, so the names are a permutation without repeats: i = 1
      // gives L0419 and i = 2 gives L0838.
      std::snprintf(text, sizeof text, "L%04d", (i * 7919) % kRows);  // names out of the ids' order
      name = text;
      // 1000 batches end up as "processed" and 500 as "processing_error", which leaves a search
      // for the first more rows than the model holds.
      state = i % 3 == 0 ? "processing_error" : "processed";
      owner = i % 3 == 1 ? kLuis : kAna;
      // The null falls on rows that would otherwise be ana's, never on luis's. Ana keeps i % 6
      // equal to 0, 3 and 5, which is 750 batches and still more than the 560 rows of eight pages.
      owned = i % 6 == 2 ? soci::i_null : soci::i_ok;
      // Each error count is shared by 375 batches, more than five pages, so a page often starts in
      // the middle of equal values and the sort needs a further key to go on from there.
      errors = i % 4;
      created = "2026-12-0" + std::to_string(1 + i % 5) + " 10:00:00";
      insert.execute(true);
    }
    // Without the commit the transaction would roll back when it goes out of scope, and the tests
    // would find no rows.
    transaction.commit();
  }

  // One job's kRows documents in ten batches "F-00".."F-09": amounts of tenths (doubles that
  // print shorter than they are), every seventh without one; creators ana, luis and none in
  // turn; created at one of four hours.
  void FillDocuments() {
    const std::string table = DbCatalog::Quote(varn_dbfs::job_table("Facturas"));
    // The dialect fills in {TIMESTAMP} with the engine's own type. The table has to exist before
    // the insert into it is prepared below.
    Exec(client_->db()->dialect().ExpandDdl("CREATE TABLE " + table +
                                            " (iddoc TEXT PRIMARY KEY, idbatch TEXT, docpos INTEGER, \"Importe\" "
                                            "DOUBLE PRECISION, \"Fecha\" {TIMESTAMP})"));
    DbLease lease = client_->db();
    soci::session& sql = lease->sql();
    soci::transaction transaction(sql);
    for (int b = 0; b < 10; ++b)
      sql << "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status) VALUES ('" << Id('B', b) << "', '"
          << kJobA << "', 'F-0" << b << "', 'processed')";
    // Both statements below bind the same doc and batch variables, so one assignment per document
    // keeps its two rows matched.
    std::string doc, batch, creator, created, date;
    int position = 0;
    double amount = 0;
    soci::indicator has_creator = soci::i_ok, has_amount = soci::i_ok;
    soci::statement status =
        (sql.prepare << "INSERT INTO qmv_doc_status (id_doc, id_batch, doc_status, val_status, doc_creator, "
                        "doc_creation) VALUES (:d, :b, 'manual_index', '1', :c, :t)",
         soci::use(doc, "d"), soci::use(batch, "b"), soci::use(creator, has_creator, "c"), soci::use(created, "t"));
    soci::statement row =
        (sql.prepare << "INSERT INTO " << table
                     << " (iddoc, idbatch, docpos, \"Importe\", \"Fecha\") VALUES (:d, :b, :p, :a, :f)",
         soci::use(doc, "d"), soci::use(batch, "b"), soci::use(position, "p"), soci::use(amount, has_amount, "a"),
         soci::use(date, "f"));
    for (int i = 0; i < kRows; ++i) {
      // The same permutation as for the batch names: the second document created gets number 419,
      // so an order by id cannot pass for the order of creation.
      doc = Id('D', (i * 7919) % kRows);  // ids out of the creation order
      batch = Id('B', i % 10);
      creator = i % 3 == 1 ? kLuis : kAna;
      has_creator = i % 3 == 2 ? soci::i_null : soci::i_ok;
      created = "2026-12-01 0" + std::to_string(i % 4) + ":00:00";
      status.execute(true);
      // Batch and position together identify a document: i = 0 is position 1 of F-00, i = 10 is
      // position 2 of F-00, and i = 1499 is position 150 of F-09.
      position = i / 10 + 1;
      // 0.1 * 3 is stored as 0.30000000000000004. A page position that carried it as 0.3 would no
      // longer equal the stored amount, and rows at the page boundary could be skipped or
      // repeated.
      amount = 0.1 * (i % 30);
      // This leaves 215 documents without an amount, more than three pages, so some pages both
      // begin and end among the nulls.
      has_amount = i % 7 == 0 ? soci::i_null : soci::i_ok;
      date = "2024-05-0" + std::to_string(1 + i % 3) + " 00:00:00";
      row.execute(true);
    }
    transaction.commit();
  }

  // Gives the job's fields from the catalogue with the default columns and texts left
  // untranslated. No sort is set, so each case adds its own to a copy.
  varn_docview_definition DocDefinition() {
    varn_docview_definition definition;
    varn_docview_catalogue_input input;
    input.job_name = "Facturas";
    input.translate = [](const std::string& text) { return text; };
    definition.view_fields = varn_docview_catalogue(*client_, input);
    definition.orderview_fields = varn_docview_default_display(definition.view_fields);
    definition.RebuildLabels();
    return definition;
  }
};

TEST_P(ListWindowTest, TheBatchGridGivesItsDroppedRowsBackInTheirSortAndFilter) {
  FillBatches();
  struct Case {
    const char* name;
    // The sort is a column number and whether it descends: {4, true} is the error count from high
    // to low.
    BatchGridSort sort;
    std::string search;
    bool only_own;
  };
  for (const Case& c :
       {Case{"errors, descending", {4, true}, "", false}, Case{"owner (some none), ascending", {9, false}, "", false},
        Case{"name descending, searched", {1, true}, "PROCESSED", false},
        Case{"created ascending, own batches", {6, false}, "", true}}) {
    SCOPED_TRACE(c.name);
    BatchGridFilter filter;
    filter.job_ids = {kJobA, kJobB};
    filter.user_id = kAna;
    filter.sort = c.sort;
    filter.search = c.search;
    filter.only_own = c.only_own;
    std::vector<std::string> expected;
    // The limit of 15000 is above the number of batches, so this single read returns the full
    // order without ever continuing from a position. It is the reference for the paged reads.
    for (const BatchGridRow& row : BatchGridQuery::Page(*client_, filter, std::nullopt, 10 * kRows))
      expected.push_back(row.batch_id);
    // With eight pages or fewer nothing would be dropped and the test would pass without checking
    // anything, so each case must leave more than that.
    ASSERT_GT(expected.size(), 8u * varn_JobBatches_Model::kPageRows);

    varn_JobBatches_Model model([](const std::string& text) { return text; });
    model.ReadFrom(*client_, filter);
    const auto ids = ScrollToTheEnd(model, varn_JobBatches_Model::kIdRole, [&] { return model.ReadNext(); });
    EXPECT_EQ(ids, expected);
    EXPECT_FALSE(model.more());
    // The bound is checked after scrolling and again after going back, since pages that are read
    // again must also push others out.
    EXPECT_LE(model.held_pages(), varn_JobBatches_Model::kKeptPages);
    ExpectTheSameRowsBackAndAcross(model, varn_JobBatches_Model::kIdRole, expected);
    EXPECT_LE(model.held_pages(), varn_JobBatches_Model::kKeptPages);
    EXPECT_EQ(model.Record(3).batch_id, expected[3]);
  }
}

TEST_P(ListWindowTest, TheDocumentListGivesItsDroppedRowsBackInTheirSortAndFilter) {
  FillDocuments();
  const varn_docview_definition shown = DocDefinition();
  // Sort fields name their columns with the table in brackets, so the cases build them from the
  // job's real table name.
  const std::string jt = "[" + varn_dbfs::job_table("Facturas") + "]";
  varn_docview_query_input input;
  input.job_table = varn_dbfs::job_table("Facturas");
  input.job_id = kJobA;
  input.user_id = kAna;
  struct Case {
    const char* name;
    // In these fields 1 sorts ascending and 2 descending. An empty list leaves the list's own
    // order, by creation and position.
    std::vector<sort_field> sort;
    std::string batch_filter;
  };
  // The batch filter keeps F-01 to F-05, five of the ten batches and so 750 documents, which is
  // still more than eight pages.
  for (const Case& c :
       {Case{"creation and position", {}, ""}, Case{"amount (some none), descending", {{jt + ".[Importe]", 2}}, ""},
        Case{"creator (some none), ascending, batch filter",
             {{"[qmv_users_1].name AS doc_creator_name", 1}},
             "^F-0[1-5]"},
        Case{"date ascending, amount descending", {{jt + ".[Fecha]", 1}, {jt + ".[Importe]", 2}}, ""}}) {
    SCOPED_TRACE(c.name);
    varn_docview_definition definition = shown;
    definition.sort_fields = c.sort;
    // The same reader serves the single read and the paged ones, so any difference between them
    // comes from the paging and not from the query.
    const varn_docview_reader reader(definition, input, c.batch_filter);
    // The whole list in one read: no page starts after a row.
    std::vector<std::string> expected;
    for (const varn_docview_record& record : reader.Read(*client_, std::nullopt, 10 * kRows).records)
      expected.push_back(record.doc_id);
    ASSERT_GT(expected.size(), 8u * varn_DocList_Model::kPageRows);

    varn_DocList_Model model;
    model.Reset(definition.orderview_fields);
    // Adapts the reader to the model's window. "after" is the position where an earlier page
    // ended, or empty for the start of the list; "last" and "at_end" go back so that the model can
    // ask for what follows. The lambda captures by reference, which holds because the reader is
    // declared before the model and outlives it.
    model.ReadFrom([&](const std::optional<varn_docview_position>& after, int limit) {
      varn_docview_read read = reader.Read(*client_, after, limit);
      varn_DocList_Model::Window::Page page;
      // The cells stay empty because only the ids are compared.
      for (const varn_docview_record& record : read.records) page.rows.push_back({record.doc_id, {}});
      page.last = read.last;
      page.at_end = read.at_end;
      return page;
    });
    const auto ids = ScrollToTheEnd(model, varn_DocList_Model::kIdRole, [&] { return model.ReadNext(); });
    EXPECT_EQ(ids, expected);
    EXPECT_LE(model.held_pages(), varn_DocList_Model::kKeptPages);
    ExpectTheSameRowsBackAndAcross(model, varn_DocList_Model::kIdRole, expected);
    EXPECT_LE(model.held_pages(), varn_DocList_Model::kKeptPages);
    EXPECT_EQ(model.DocId(5), expected[5]);
    EXPECT_EQ(model.DocId(model.rowCount()), "") << "past the rows read";
  }
}

// TEST_P bodies do not run until they are instantiated; this supplies the engines as their
// parameter.
CORE_INSTANTIATE_ENGINES(ListWindowTest);

}  // namespace
