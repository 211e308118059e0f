/*
 * Runs the document list against a real test database, once per engine: it builds the catalogue
 * from the job's table, reads rows page by page, and writes them as CSV. SetUp() creates the
 * table, users and batches; Definition() and Input() give the two arguments of a reader, and
 * Rows() reads it to the end. The expected orders and counts come from the creation hours,
 * positions, amounts and ids that Batch() writes, so a change to that data has to be followed
 * through the tests.
 */
#include <core/tests/CoreTestDatabase.h>

#include <webserver/lists/varn_docview_catalogue.h>
#include <webserver/lists/varn_docview_csv.h>
#include <webserver/lists/varn_docview_query.h>

#include <core/batch/varn_dbfs.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// The second job exists to be left out: its batch shares an owner and an entity with the first
// job, so a query that forgot the job would return a seventh row.
constexpr const char* kJob = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr const char* kOtherJob = "BBBBBBBB-0000-4000-8000-000000000002";
constexpr const char* kAna = "0000000A-0000-4000-8000-00000000000A";
constexpr const char* kLuis = "0000000B-0000-4000-8000-00000000000B";

// The number is padded to seven digits, so ids sort as text in the order of their numbers:
// D0000012 comes before D0000020. The expected orders rely on this where documents tie.
std::string Id(char kind, int n) {
  char text[64];
  std::snprintf(text, sizeof text, "%c%07d-0000-4000-8000-000000000000", kind, n);
  return text;
}

// Uses the local date, as the period filters below do, so documents made at these hours fall
// within today whatever the time of the run.
std::string Today(int hour) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:00:00", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                hour);
  return text;
}

// The document list's catalogue and statements on a job table of four fields, four batches of
// two jobs, two users and two entities.
class DocViewQueryTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base class comes first, because the lines after it already use client_.
    EngineTest::SetUp();
    table_ = varn_dbfs::job_table("Facturas");
    // ExpandDdl() turns {TIMESTAMP} into the engine's own type. The names with capitals or "$" are
    // quoted so that they keep their case on engines that fold names.
    Exec(client_->db()->dialect().ExpandDdl(
        "CREATE TABLE " + DbCatalog::Quote(table_) +
        " (iddoc TEXT PRIMARY KEY, idbatch TEXT, docpos INTEGER, \"Importe\" DOUBLE PRECISION, \"Fecha\" {TIMESTAMP}, "
        "\"usr$lst$colours$edt$Colour\" TEXT)"));
    // These two columns make user fields on the document status table itself: one bound to a list
    // and one free text. The catalogue test expects them after the fields of the job's table.
    Exec("ALTER TABLE qmv_doc_status ADD COLUMN \"usr$lst$states$Estado\" TEXT");
    Exec("ALTER TABLE qmv_doc_status ADD COLUMN \"usr$edt$Nota\" TEXT");
    Exec("CREATE TABLE colours (user_value TEXT, user_icon TEXT)");
    for (auto [id, name] : {std::pair{kAna, "ana"}, std::pair{kLuis, "luis"}})
      Exec("INSERT INTO qmv_users (id, name, email, fullname, type, active) VALUES ('" + std::string(id) + "', '" +
           name + "', '', '', 'operator', 1)");
    // Ana gets entity E1 and Luis gets none, which is what the entity test needs: three rows for
    // one and no rows for the other.
    Exec("INSERT INTO qmv_entities_users (user_id, entity_id) VALUES ('" + std::string(kAna) + "', 'E1')");
    // batch, job, owner, entity, documents (creator per document)
    Batch(1, "F-01", kJob, kAna, "E1", {kAna, kLuis, kAna});
    // An empty creator or owner is stored as NULL, so this batch has one document without a
    // creator, and G-01 below has neither owner nor entity.
    Batch(2, "F-02", kJob, kLuis, "E2", {kLuis, ""});
    Batch(3, "G-01", kJob, "", "", {""});
    Batch(4, "A-01", kOtherJob, kAna, "E1", {kAna});
  }

  void Exec(const std::string& sql) { client_->db()->Execute(sql); }

  // The ASSERT needs a void function, and on failure it leaves this function alone; the test that
  // called it goes on. A negative result means the statement failed, while 0 changed rows passes.
  static void Run(qmk_recordset& rs, const std::string& sql) {
    ASSERT_GE(rs.do_execute(sql), 0) << sql << ": " << rs.last_error();
  }

  // Writes one row for the batch, then for each creator one status row and one row in the job's
  // table under the same document id, since the list joins the two.
  void Batch(int n, const std::string& name, const char* job, const std::string& owner, const std::string& entity,
             const std::vector<std::string>& creators) {
    qmk_recordset rs(*client_);
    rs.add_param("id", Id('B', n));
    rs.add_param("job", job);
    rs.add_param("name", name);
    // An empty string would be a value to the engine, and the tests for missing owners need a real
    // NULL.
    owner.empty() ? rs.add_param_null("owner") : rs.add_param("owner", owner);
    entity.empty() ? rs.add_param_null("entity") : rs.add_param("entity", entity);
    Run(rs,
        "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, id_owner, entity_id) VALUES (:id, "
        ":job, :name, 'processed', :owner, :entity)");
    for (size_t d = 0; d < creators.size(); ++d) {
      // Batch number times ten plus the index, so batch 1 has documents 10, 11 and 12. Ten or more
      // documents in one batch would run into the ids of the next.
      const std::string doc = Id('D', n * 10 + static_cast<int>(d));
      qmk_recordset status(*client_);
      status.add_param("doc", doc);
      status.add_param("batch", Id('B', n));
      creators[d].empty() ? status.add_param_null("creator") : status.add_param("creator", creators[d]);
      // The batches' documents were created in reverse order: the later batch first.
      status.add_param("created", Today(n == 2 ? 1 : 2));
      Run(status,
          "INSERT INTO qmv_doc_status (id_doc, id_batch, doc_status, val_status, doc_creator, doc_creation) VALUES "
          "(:doc, :batch, 'manual_index', '1', :creator, :created)");
      qmk_recordset row(*client_);
      row.add_param("doc", doc);
      row.add_param("batch", Id('B', n));
      // Positions run against the ids: documents 10, 11 and 12 get 3, 2 and 1. A test can
      // therefore tell whether rows were ordered by position or by document.
      row.add_param("pos", static_cast<long long>(creators.size() - d));
      // The amount depends on the batch alone, 10.5, 21 and 31.5 for the first three, so documents
      // of one batch tie when sorted by it.
      row.add_param("amount", 10.5 * static_cast<double>(n));
      // One digit is appended for the day, so the batch number must stay below 10.
      row.add_param("date", "2024-05-0" + std::to_string(n) + " 00:00:00");
      Run(row, "INSERT INTO " + DbCatalog::Quote(table_) +
                   " (iddoc, idbatch, docpos, \"Importe\", \"Fecha\") VALUES (:doc, :batch, :pos, :amount, "
                   ":date)");
    }
  }

  varn_docview_definition Definition(bool entities = false) {
    varn_docview_definition definition;
    varn_docview_catalogue_input input;
    input.job_name = "Facturas";
    input.entities = entities;
    // The prefix shows which labels were translated: the fixed column gives "T:Lote", while a
    // field of the job's table keeps its plain name.
    input.translate = [](const std::string& text) { return "T:" + text; };
    // Both records grow with each call to Definition() and are not cleared, so a test has to check
    // them before it calls again.
    input.cache_list = [this](const std::string& list) { cached_.push_back(list); };
    input.report = [this](const std::string& where, const std::string&) { reports_.push_back(where); };
    // The display order is derived from the fields and the labels are built last, so these three
    // steps keep this order.
    definition.view_fields = varn_docview_catalogue(*client_, input);
    definition.orderview_fields = varn_docview_default_display(definition.view_fields);
    definition.RebuildLabels();
    return definition;
  }

  // Neither restriction is switched on here. The user id matters once a test sets only_own or
  // only_entities.
  varn_docview_query_input Input() {
    varn_docview_query_input input;
    input.job_table = table_;
    input.job_id = kJob;
    input.user_id = kAna;
    return input;
  }

  // The batch name and first displayed value of every row, in order.
  std::vector<std::string> Rows(const varn_docview_definition& definition, const varn_docview_query_input& input,
                                const std::string& batch_filter = "", int page = 70) {
    // Builds a new reader, which starts at the first row; the page size then decides how many rows
    // each Next() may return. Small pages make the reader resume often, and the rows must come out
    // the same.
    varn_docview_reader reader(definition, input, batch_filter);
    std::vector<std::string> rows;
    // The reader says when it is done, so a page without matching rows would not end the loop
    // early. A NULL shows as "-", and at least one column must be displayed, or at(0) throws.
    while (!reader.at_end())
      for (const varn_docview_record& record : reader.Next(*client_, page))
        rows.push_back(record.batch_name + "/" + record.values.at(0).value_or("-"));
    return rows;
  }

  std::string table_;
  std::vector<std::string> cached_, reports_;
};

TEST_P(DocViewQueryTest, TheCatalogueHoldsFixedColumnsTableFieldsAndUserFields) {
  const varn_docview_definition definition = Definition();
  const std::string jt = "[" + table_ + "]";
  std::vector<std::string> names;
  for (const view_field& field : definition.view_fields) names.push_back(field.dbname);
  // Fourteen fixed columns, three fields of the job's table, two user fields and 23 more fixed
  // columns. The table's iddoc and idbatch are not listed as fields, and docpos is among the first
  // fourteen.
  ASSERT_EQ(names.size(), 14u + 3u + 2u + 23u);
  EXPECT_EQ(names[0], "[qmv_batches_status].batch_name");
  EXPECT_EQ(names[1], jt + ".[docpos]");
  // The table's own fields start right after the first fixed block, at index 14, in the order of
  // the CREATE TABLE.
  EXPECT_EQ(names[14], jt + ".[Importe]");
  EXPECT_EQ(names[16], jt + ".[usr$lst$colours$edt$Colour]");
  EXPECT_EQ(names[17], "[qmv_doc_status].[usr$lst$states$Estado]");
  EXPECT_EQ(names[18], "[qmv_doc_status].[usr$edt$Nota]");
  // Index 19 is the first of the closing block, so this is its eighteenth column.
  EXPECT_EQ(names[19 + 17], "[qmv_batches_status].batch_errors ");

  const view_field& amount = *definition.Find(jt + ".[Importe]");
  EXPECT_EQ(amount.viewname, "Importe");
  EXPECT_EQ(std::tuple(amount.visible, amount.combo_search, amount.quick_search, amount.type, amount.flags),
            std::tuple(1, 0, 1, int(DbCatalog::kDouble), std::string()));
  EXPECT_EQ(definition.Find(jt + ".[Fecha]")->type, DbCatalog::kDateTime);
  const view_field& colour = *definition.Find(jt + ".[usr$lst$colours$edt$Colour]");
  // The label is the last part of the "$" name. The parts before it become flags: the list name,
  // and allowsedit where "edt" occurs.
  EXPECT_EQ(colour.viewname, "Colour");
  EXPECT_EQ(colour.flags, "usrlst=colours|allowsedit");
  const view_field& state = *definition.Find("[qmv_doc_status].[usr$lst$states$Estado]");
  // The field has no "edt" part, so it lacks allowsedit; the flag with the table name marks a list
  // field that lives on the document status.
  EXPECT_EQ(state.flags, "usrlst=states|qmv_doc_status");
  EXPECT_EQ(state.visible, 0);
  EXPECT_EQ(definition.Find("[qmv_doc_status].[usr$edt$Nota]")->flags, "allowsedit");
  // One request for each list used, in field order. This has to stand before the second
  // Definition() call below, which would add to the record.
  EXPECT_EQ(cached_, (std::vector<std::string>{"colours", "states"}));
  EXPECT_EQ(definition.Label("[qmv_batches_status].batch_name"), "T:Lote");
  EXPECT_EQ(definition.Find("[qmv_doc_status].doc_pages")->db_type, DbCatalog::kInteger);

  const std::vector<std::string> shown = {"[qmv_batches_status].batch_name",
                                          jt + ".[docpos]",
                                          "[qmv_doc_status].doc_status",
                                          "[qmv_doc_status].val_status",
                                          "[qmv_doc_status].doc_pages",
                                          "[qmv_users_1].name AS doc_creator_name",
                                          "[qmv_users_2].name AS batch_owner_name",
                                          "[qmv_doc_status].doc_creation",
                                          "[qmv_users].name AS doc_last_editor_name",
                                          "[qmv_doc_status].last_edit_time",
                                          "[qmv_batches_status].status",
                                          jt + ".[Importe]",
                                          jt + ".[Fecha]",
                                          jt + ".[usr$lst$colours$edt$Colour]",
                                          "[qmv_doc_status].sys_lang_code1",
                                          "[qmv_doc_status].doc_processed"};
  EXPECT_EQ(definition.orderview_fields, shown);
  EXPECT_TRUE(reports_.empty());

  // With entities on, the entity column takes index 1, both in the catalogue and in the display,
  // and pushes the others back by one.
  const varn_docview_definition with_entities = Definition(true);
  EXPECT_EQ(with_entities.view_fields[1].dbname, "[qmv_batches_status].entity_id");
  EXPECT_EQ(with_entities.orderview_fields[1], "[qmv_batches_status].entity_id");
}

TEST_P(DocViewQueryTest, AJobWithoutItsTableStillGetsTheOtherColumns) {
  Exec("DROP TABLE " + DbCatalog::Quote(table_));
  const varn_docview_definition definition = Definition();
  // The three table fields are missing, but docpos stays, because it belongs to the fixed columns.
  // The failure goes to the report callback and does not stop the build.
  EXPECT_EQ(definition.view_fields.size(), 14u + 2u + 23u);
  EXPECT_EQ(reports_, (std::vector<std::string>{"qmk_viewdocuments_app::prepare_view_fields"}));
}

TEST_P(DocViewQueryTest, RowsOfTheJobInTheDefaultOrderAndNarrowedByOwnerAndEntity) {
  varn_docview_definition definition = Definition();
  varn_docview_query_input input = Input();
  // Creation time (F-02 first), then position, as the position is shown.
  definition.orderview_fields = {"[" + table_ + "].[docpos]", "[qmv_batches_status].batch_name"};
  // F-02 was created at 1:00, the others at 2:00. Among those the position decides, so both rows
  // at position 1 come before F-01's second, and the document id puts F-01 ahead of G-01.
  EXPECT_EQ(Rows(definition, input),
            (std::vector<std::string>{"F-02/1", "F-02/2", "F-01/1", "G-01/1", "F-01/2", "F-01/3"}));
  // Without it, creation time and the document.
  definition.orderview_fields = {"[qmv_batches_status].batch_name"};
  EXPECT_EQ(Rows(definition, input),
            (std::vector<std::string>{"F-02/F-02", "F-02/F-02", "F-01/F-01", "F-01/F-01", "F-01/F-01", "G-01/G-01"}));
  EXPECT_EQ(varn_docview_reader(definition, input, "").Count(*client_), 6);

  // The restriction looks at the owner of the batch and not at the creator of the document: Luis
  // made one of these three, and it still counts for Ana.
  input.only_own = true;
  EXPECT_EQ(Rows(definition, input), (std::vector<std::string>{"F-01/F-01", "F-01/F-01", "F-01/F-01"}));
  // Switched off so that the entity restriction is tested alone.
  input.only_own = false;
  input.only_entities = true;
  input.user_id = kLuis;
  // Luis owns F-02, but he is linked to no entity, so ownership does not help him here.
  EXPECT_TRUE(Rows(definition, input).empty());
  input.user_id = kAna;
  // Ana's entity E1 covers F-01. A-01 has the same entity, but belongs to the other job.
  EXPECT_EQ(Rows(definition, input).size(), 3u);
}

TEST_P(DocViewQueryTest, SortingByAnAliasedColumnKeepsNullsFirstAndATotalOrder) {
  varn_docview_definition definition = Definition();
  definition.orderview_fields = {"[qmv_users_1].name AS doc_creator_name"};
  // Type 2 sorts down and type 1 up. NULL counts as the lowest value, so it comes last here and
  // first in the second half.
  definition.sort_fields = {{"[qmv_users_1].name AS doc_creator_name", 2}};
  // With one row per page, each page has to resume inside a tie or right after it. Equal names are
  // separated by the document id going up, in both directions: Luis's document 11 comes before 20.
  EXPECT_EQ(Rows(definition, Input(), "", 1),
            (std::vector<std::string>{"F-01/luis", "F-02/luis", "F-01/ana", "F-01/ana", "F-02/-", "G-01/-"}));
  definition.sort_fields = {{"[qmv_users_1].name AS doc_creator_name", 1}};
  // The first page holds both NULL rows and both of Ana's, so the reader has to go on from a name
  // after starting among NULLs.
  EXPECT_EQ(Rows(definition, Input(), "", 4),
            (std::vector<std::string>{"F-02/-", "G-01/-", "F-01/ana", "F-01/ana", "F-01/luis", "F-02/luis"}));
}

// A sort by a column of the job's table breaks ties by the document in the sort's direction;
// read a row at a time, every row comes once, NULLs first going up and last going down.
TEST_P(DocViewQueryTest, SortingByAJobTableColumnReadsEveryRowOnceInATotalOrder) {
  // Document 11 is the one at position 2 of F-01, so "F-01/2" marks the NULL amount in the lists
  // below.
  Exec("UPDATE " + DbCatalog::Quote(table_) + " SET \"Importe\" = NULL WHERE iddoc = '" + Id('D', 11) + "'");
  varn_docview_definition definition = Definition();
  const std::string jt = "[" + table_ + "]";
  definition.orderview_fields = {jt + ".[docpos]", jt + ".[Importe]"};
  definition.sort_fields = {{jt + ".[Importe]", 2}};
  // The amounts fall from 31.5 to 21 to 10.5. Within F-02 document 21 comes before 20, which reads
  // as positions 1 and 2, because the tie runs downwards too.
  const std::vector<std::string> descending = {"G-01/1", "F-02/1", "F-02/2", "F-01/1", "F-01/3", "F-01/2"};
  EXPECT_EQ(Rows(definition, Input(), "", 1), descending);
  EXPECT_EQ(Rows(definition, Input(), "", 70), descending);
  definition.sort_fields = {{jt + ".[Importe]", 1}};
  // Exactly the descending list reversed, which holds because the tie changes direction together
  // with the amount.
  const std::vector<std::string> ascending = {"F-01/2", "F-01/3", "F-01/1", "F-02/2", "F-02/1", "G-01/1"};
  EXPECT_EQ(Rows(definition, Input(), "", 1), ascending);
  EXPECT_EQ(Rows(definition, Input(), "", 4), ascending);
}

TEST_P(DocViewQueryTest, TheBatchNameFilterHidesRowsButNotFromTheCount) {
  const varn_docview_definition definition = Definition();
  // The expression is applied to rows already read, so the reader has to keep fetching until a
  // page is filled or the rows run out.
  EXPECT_EQ(Rows(definition, Input(), "^F-01", 2), (std::vector<std::string>{"F-01/F-01", "F-01/F-01", "F-01/F-01"}));
  varn_docview_reader reader(definition, Input(), "^F-01");
  // Still 6, since Count() leaves the expression out; a caller cannot take it as the number of
  // rows it will receive.
  EXPECT_EQ(reader.Count(*client_), 6);
  EXPECT_EQ(reader.Next(*client_, 2).size(), 2u);  // read past the two rows of F-02
  // The bracket is not closed, so this is no valid expression. The reader reports that through
  // filter_valid() and then returns the rows unfiltered instead of none.
  varn_docview_reader broken(definition, Input(), "F-(");
  EXPECT_FALSE(broken.filter_valid());
  EXPECT_EQ(Rows(definition, Input(), "F-("), Rows(definition, Input()));
}

TEST_P(DocViewQueryTest, ConditionsRunOnTheEngine) {
  varn_docview_definition definition = Definition();
  // A named copy, because the context stores its address and must not point to a temporary.
  DbDialect dialect = client_->db()->dialect();
  varn_docview_filter_context context;
  context.dialect = &dialect;
  std::time_t now = std::time(nullptr);
  // The real clock and not a fixed one, since the documents were stamped with today's date.
  localtime_r(&now, &context.now);
  context.date_format = "dd/MM/yyyy";
  context.period_words = {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Este mes", "Mes anterior"};
  const std::string jt = "[" + table_ + "]";
  definition.orderview_fields = {"[qmv_batches_status].batch_name"};
  // Writes the date in the same form as context.date_format, so that the boxes can read it back.
  const auto day_text = [](std::time_t at) {
    std::tm day{};
    localtime_r(&at, &day);
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%Y", &day);
    return std::string(text);
  };
  const std::string today = day_text(now), yesterday = day_text(now - 24 * 3600);
  struct Case {
    std::vector<std::pair<std::string, std::string>> boxes;
    size_t rows;
  };
  // The counts follow from Batch(): 21 is the amount of the two F-02 documents, and position 3
  // occurs once, in F-01. "AN" with "f-" gives Ana's two documents in F-01, which shows that case
  // is ignored. Words typed for a number find nothing.
  const std::vector<Case> cases = {
      {{{"[qmv_doc_status].doc_creation", "Hoy"}}, 6},
      {{{"[qmv_doc_status].doc_creation", "Ayer"}}, 0},
      {{{jt + ".[Fecha]", "2024-05-02"}}, 2},
      {{{jt + ".[Importe]", "21"}}, 2},
      {{{jt + ".[Importe]", "veinte"}}, 0},
      {{{jt + ".[docpos]", "tres"}}, 0},
      {{{jt + ".[docpos]", "3"}}, 1},
      {{{"[qmv_users_1].name AS doc_creator_name", "AN"}, {"[qmv_batches_status].batch_name", "f-"}}, 2},
      {{{"[qmv_doc_status].doc_creation", "BETWEEN 01/01/2000 AND 01/01/2100"}}, 6},
      // A range of one day finds that day's documents, made at any hour of it.
      {{{"[qmv_doc_status].doc_creation", "BETWEEN " + today + " AND " + today}}, 6},
      {{{"[qmv_doc_status].doc_creation", "BETWEEN 01/01/2000 AND " + yesterday}}, 0},
  };
  for (const Case& c : cases) {
    varn_docview_query_input input = Input();
    input.search_where = varn_docview_search_where(definition, c.boxes, context);
    EXPECT_EQ(Rows(definition, input).size(), c.rows) << c.boxes.front().first << " " << c.boxes.front().second;
  }
  // AND binds tighter than OR, so this reads as no creator, or a batch starting with G- made this
  // month. The document of G-01 meets both sides and still comes once.
  definition.def_filters = {{"[qmv_users_1].name AS doc_creator_name", "ISNULL", "", "OR"},
                            {"[qmv_batches_status].batch_name", "STARTSWITH", "G-", "AND"},
                            {"[qmv_doc_status].doc_creation", "THISMONTH", "", "AND"}};
  varn_docview_query_input input = Input();
  input.def_where = varn_docview_def_filter_where(definition, context);
  EXPECT_EQ(Rows(definition, input), (std::vector<std::string>{"F-02/F-02", "G-01/G-01"}));
}

// The file's text as the source gives it, piece by piece.
std::string CsvText(varn_docview_csv_source& source) {
  // The loop ends when the source returns false, and whatever the chunk holds then is not added.
  std::string text, chunk;
  while (source(chunk)) text += chunk;
  return text;
}

TEST_P(DocViewQueryTest, TheCsvFileHasEveryMatchingRowQuotedInTheCodePage) {
  varn_docview_definition definition = Definition();
  const std::string colour = "[" + table_ + "].[usr$lst$colours$edt$Colour]";
  // The position is not displayed, so the rows are ordered by creation time and document. The line
  // numbers checked below depend on that.
  definition.orderview_fields = {"[qmv_batches_status].batch_name", colour, "[" + table_ + "].[Importe]"};
  // The quote and the separator in the label test the quoting of the header line.
  definition.Find(colour)->viewname = "Co\"lo;ur";
  // Two documents of F-01 get values: quotes and a line break, a formula and characters
  // outside Windows-1252.
  qmk_recordset rs(*client_);
  rs.add_param("v", "x\"y\r\nz");
  rs.add_param("d", Id('D', 10));
  Run(rs, "UPDATE " + DbCatalog::Quote(table_) + " SET \"usr$lst$colours$edt$Colour\" = :v WHERE iddoc = :d");
  qmk_recordset other(*client_);
  other.add_param("v", "=1+1 \xC5\x82\xC3\xA9");  // "ł" is not in the code page, "é" is
  other.add_param("d", Id('D', 11));
  Run(other, "UPDATE " + DbCatalog::Quote(table_) + " SET \"usr$lst$colours$edt$Colour\" = :v WHERE iddoc = :d");

  varn_docview_csv_source source(client_->db().settings(), definition, Input(), "", "WINDOWS-1252");
  const std::string text = CsvText(source);
  std::vector<std::string> lines;
  // Splitting at line feeds works because breaks inside values are not written as such; the CR LF
  // stored above comes out as <CR>.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends with a line feed";
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "\"id_batch\";\"id_doc\";\"T:Lote\";\"Co\"\"lo;ur\";\"Importe\"");
  EXPECT_EQ(lines[3], "\"" + Id('B', 1) + "\";\"" + Id('D', 10) + "\";\"F-01\";\"x\"\"y<CR>z\";\"10.5\"");
  // The formula gets its apostrophe, "ł" becomes a question mark, and "é" becomes the single byte
  // E9.
  EXPECT_EQ(lines[4], "\"" + Id('B', 1) + "\";\"" + Id('D', 11) + "\";\"F-01\";\"'=1+1 ?\xE9\";\"10.5\"");
  // This document has no colour, and NULL is written as an empty quoted value, so the number of
  // cells stays the same in each line.
  EXPECT_EQ(lines[6], "\"" + Id('B', 3) + "\";\"" + Id('D', 30) + "\";\"G-01\";\"\";\"31.5\"");
  // One character was replaced. The "é" does not count, because the code page has it. The number
  // is read after the source has run to its end.
  EXPECT_EQ(source.replaced(), 1u);

  // The batch name expression and the owner's restriction leave rows out as in the table.
  varn_docview_csv_source named(client_->db().settings(), definition, Input(), "^F-02", "WINDOWS-1252");
  std::string filtered = CsvText(named);
  // The header and the two documents of F-02.
  EXPECT_EQ(std::count(filtered.begin(), filtered.end(), '\n'), 3);
  varn_docview_query_input own = Input();
  own.only_own = true;
  own.user_id = kLuis;
  varn_docview_csv_source owned(client_->db().settings(), definition, own, "", "WINDOWS-1252");
  filtered = CsvText(owned);
  EXPECT_EQ(std::count(filtered.begin(), filtered.end(), '\n'), 3);
  // The line count alone does not say which batch was written, so the name is checked as well.
  EXPECT_NE(filtered.find("F-02"), std::string::npos);
  // No row at all: the header alone.
  varn_docview_query_input none = Input();
  // No batch has this job id. The source still gives the header line before it ends.
  none.job_id = "CCCCCCCC-0000-4000-8000-000000000003";
  varn_docview_csv_source empty(client_->db().settings(), definition, none, "", "WINDOWS-1252");
  EXPECT_EQ(CsvText(empty), lines[0] + "\n");
}

// The TEST_P bodies above are run through this line, once for each engine it supplies; without it
// they would have no parameter and would not run.
CORE_INSTANTIATE_ENGINES(DocViewQueryTest);

}  // namespace
