/*
 * Checks how the documents of a batch reach the database table of their job, and how the document
 * list's own texts are stored. Values go in through SaveBatch, which loads the batch, sets fields,
 * saves and synchronises, and come out through Rows, which reads the table with plain SQL. The two
 * meet at docpos, counted from 1: the first document given to SaveBatch is rows[1]. Tests that
 * save twice rely on the second call updating the rows of the first.
 */
#include "BatchTestSupport.h"

#include <core/batch/varn_dbfs.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/job/qmk_jobs_docviews.h>
#include <core/job/varn_user_field_info.h>

#include <map>
#include <string>

namespace {

// The job's document table: its name, its typed columns, the rows db_sync_batch writes (a
// value that does not convert is NULL, user columns written only on insert, rows of removed
// documents dropped), and the per-view, per-user texts of the document list.
class DocTableTest : public BatchTest {
 protected:
  // Quoted for use inside SQL text; the DbCatalog calls in the tests take the bare job_table name
  // instead.
  std::string Table() const { return DbCatalog::Quote(varn_dbfs::job_table(kJob)); }

  // Each document's columns by position, as text ("<null>" for NULL).
  std::map<int, std::map<std::string, std::string>> Rows(const std::vector<std::string>& columns) {
    std::string list;
    // Quoting keeps the capitals of names such as Codigo, which PostgreSQL would otherwise fold to
    // lower case.
    for (const std::string& column : columns) list += ", " + DbCatalog::Quote(column);
    qmk_recordset rs(*client_);
    EXPECT_TRUE(rs.do_select("SELECT docpos" + list + " FROM " + Table() + " ORDER BY docpos")) << rs.last_error();
    // A position without a row is absent here, but indexing the map with it adds an empty entry,
    // so check size() before reading positions.
    std::map<int, std::map<std::string, std::string>> rows;
    for (; !rs.is_eof(); rs.move_next())
      for (const std::string& column : columns)
        rows[static_cast<int>(rs.get_val_int("docpos"))][column] = rs.get_value(column).value_or("<null>");
    return rows;
  }

  // The batch's documents get these values, by position: documents are added or removed at the end.
  void SaveBatch(const std::vector<std::map<std::string, std::string>>& documents) {
    C_Varnex_Batch batch(*client_, 0, nullptr);
    // ASSERT macros need a void function, and a failure leaves only this helper: the calling test
    // goes on.
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, "created")) << batch.GetLastErrorText();
    varn_fs& fs = batch.GetFS();
    // Taking items from the end keeps the positions of those that stay: going from three documents
    // to two drops position 3 and moves nothing.
    while (fs.get_item_count() > static_cast<int>(documents.size()))
      fs.remove_item(fs.get_item(fs.get_item_count() - 1));
    const std::string image = MakePageImage("page.png", "P", 200, 100);
    for (size_t d = 0; d < documents.size(); ++d) {
      // Items count from 0 here while docpos counts from 1. A null document means the batch is
      // still too short and a new one has to be started.
      varn_item* document = static_cast<int>(d) < fs.get_item_count() ? fs.get_item(static_cast<int>(d)) : nullptr;
      if (!document) {
        document = batch.StartNewDoc();
        ASSERT_EQ(batch.AddElementToJob(0, image, ""), 1);
      }
      // Only names in the map are set; a field left out is not touched.
      for (const auto& [name, value] : documents[d]) document->set_FieldValue(name, value, 0);
    }
    ASSERT_TRUE(batch.Save(""));
    ASSERT_TRUE(batch.db_sync_batch()) << batch.GetLastErrorText();
  }
};

// The readable part keeps letters and digits in lower case, so quotes, spaces and the semicolon
// never reach the SQL. "Facturas" and "facturas" share that part, so what follows its underscore
// has to tell them apart.
TEST_P(DocTableTest, TheTableNameIsAPlainIdentifierOfTheJobName) {
  const std::string name = varn_dbfs::job_table("Facturas 2024 / Proveedores\"; DROP");
  EXPECT_TRUE(DbCatalog::IsPlainIdentifier(name)) << name;
  // rfind from position 0 tests only the start of the name and leaves the ending free.
  EXPECT_EQ(name.rfind("qmv_jt_facturas2024proveedoresdrop_", 0), 0u) << name;
  EXPECT_EQ(varn_dbfs::job_table("Facturas"), varn_dbfs::job_table("Facturas"));
  EXPECT_NE(varn_dbfs::job_table("Facturas"), varn_dbfs::job_table("facturas"));
  EXPECT_TRUE(DbCatalog::IsPlainIdentifier(varn_dbfs::job_table(std::string(200, 'x'))));
}

TEST_P(DocTableTest, TheTableHasTheFixedColumnsAndOneTypedColumnPerField) {
  CreateBatch("Lote 1", 1, 1);
  // The catalog works on this lease's connection, so the lease has to outlive it.
  DbLease lease = client_->db();
  DbCatalog catalog(*lease);
  std::vector<std::pair<std::string, int>> columns;
  for (const DbColumn& column : catalog.Columns(varn_dbfs::job_table(kJob)))
    columns.push_back({column.name, column.type});
  const std::vector<std::pair<std::string, int>> expected = {
      {"iddoc", DbCatalog::kText},     {"idbatch", DbCatalog::kText},   {"docpos", DbCatalog::kInteger},
      {"Fecha", DbCatalog::kDateTime}, {"Importe", DbCatalog::kDouble}, {"Unidades", DbCatalog::kInteger},
      {"Pagada", DbCatalog::kText},    {"Codigo", DbCatalog::kText}};
  // Comparing vectors also checks the order: the three fixed columns first, then the job's fields.
  EXPECT_EQ(columns, expected);
  EXPECT_TRUE(catalog.Columns("no_such_table").empty());
}

// Each field's column has an index (the document list's sort by it walks the index), also in a
// table made before the indexes were: they come with its next write.
TEST_P(DocTableTest, EveryFieldColumnIsIndexedAlsoInATableMadeWithoutTheIndexes) {
  // The prefix filter leaves out indexes that do not belong to field columns, and a missing index
  // shows as a shorter list.
  const auto field_indexes = [&] {
    DbLease lease = client_->db();
    std::vector<std::string> names;
    for (const std::string& name : DbCatalog(*lease).Indexes(varn_dbfs::job_table(kJob)))
      if (name.rfind("qmv_jx_", 0) == 0) names.push_back(name);
    return names;
  };
  SaveBatch({{{"Codigo", "AB1"}}});
  const std::vector<std::string> made = field_indexes();
  // One index for each of Fecha, Importe, Unidades, Pagada and Codigo.
  EXPECT_EQ(made.size(), 5u);
  for (const std::string& name : made) client_->db()->Execute("DROP INDEX " + DbCatalog::Quote(name));
  ASSERT_TRUE(field_indexes().empty());
  SaveBatch({{{"Codigo", "AB2"}}});
  // Equal lists mean that the indexes came back under their former names, so a name has to follow
  // from the table and field alone.
  EXPECT_EQ(field_indexes(), made);
  EXPECT_EQ(Rows({"Codigo"})[1]["Codigo"], "AB2");
}

TEST_P(DocTableTest, ValuesAreWrittenByTypeAndThoseThatDoNotConvertAreNull) {
  // The second document fails in a different way per column: words for a date and an amount, 1.5
  // for an integer, which is not rounded, and an empty text, which is stored as NULL.
  SaveBatch({{{"Fecha", "31/12/2024"}, {"Importe", "1.234,50"}, {"Unidades", "12"}, {"Codigo", "AB1"}},
             {{"Fecha", "yesterday"}, {"Importe", "mucho"}, {"Unidades", "1.5"}, {"Codigo", ""}}});
  auto rows = Rows({"Fecha", "Importe", "Unidades", "Codigo"});
  ASSERT_EQ(rows.size(), 2u);
  // The column holds a date and a time, so only the ten characters of the date are compared.
  EXPECT_EQ(rows[1]["Fecha"].substr(0, 10), "2024-12-31");
  // "1.234,50" is read with the point as grouping and the comma as decimal mark. 1234.5 is exact
  // in binary, so plain equality works.
  EXPECT_EQ(std::stod(rows[1]["Importe"]), 1234.5);
  EXPECT_EQ(rows[1]["Unidades"], "12");
  EXPECT_EQ(rows[1]["Codigo"], "AB1");
  for (const char* column : {"Fecha", "Importe", "Unidades", "Codigo"}) EXPECT_EQ(rows[2][column], "<null>") << column;
}

TEST_P(DocTableTest, ANewFieldAddsAColumnAndUserColumnsSurviveLaterSaves) {
  SaveBatch({{{"Codigo", "AB1"}}, {{"Codigo", "AB2"}}});
  {
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob));
    job.AddUserField("usr$lst$colores$edt$Color", varn_user_field_info::type_text);
    job.AddUserField("Notas", varn_user_field_info::type_text);
    ASSERT_TRUE(job.Save(0));
  }
  SaveBatch({{{"Codigo", "AB1"}, {"usr$lst$colores$edt$Color", "rojo"}},
             {{"Codigo", "AB2"}},
             {{"Codigo", "AB3"}, {"usr$lst$colores$edt$Color", "azul"}}});
  // Set from the list, as the document list does.
  qmk_recordset set(*client_);
  set.execute_or_throw("UPDATE " + Table() + " SET \"usr$lst$colores$edt$Color\" = 'verde' WHERE docpos = 1");
  // This save changes both kinds of column in row 1: Codigo has to go from AB1 to XY1, while the
  // colour has to stay verde and not become negro.
  SaveBatch({{{"Codigo", "XY1"}, {"usr$lst$colores$edt$Color", "negro"}}, {{"Codigo", "XY2"}}});
  auto rows = Rows({"Codigo", "usr$lst$colores$edt$Color", "Notas"});
  ASSERT_EQ(rows.size(), 2u) << "the third document's row is gone with it";
  EXPECT_EQ(rows[1]["Codigo"], "XY1");
  EXPECT_EQ(rows[1]["usr$lst$colores$edt$Color"], "verde");
  EXPECT_EQ(rows[2]["Codigo"], "XY2");
  // Notas was added when this row already existed and never got a value.
  EXPECT_EQ(rows[2]["Notas"], "<null>");
}

TEST_P(DocTableTest, ViewTextsArePerViewAndUserAndAnEmptyViewIdIsAViewOfItsOwn) {
  const std::string view = "{0000000A-0000-4000-8000-00000000000A}", user = "0000000B-0000-4000-8000-00000000000B";
  std::string value;
  // A failed lookup puts the given default into value. The trailing space belongs to the name: the
  // lookup without it further down finds nothing.
  EXPECT_FALSE(qmk_jobs_docviews::get_param(*client_, view, user, "fld_filter_x ", value, "none"));
  EXPECT_EQ(value, "none");
  ASSERT_TRUE(qmk_jobs_docviews::set_param(*client_, view, user, "fld_filter_x ", "uno"));
  // A second write under the same key replaces the text, so "dos" is read back and not "uno".
  ASSERT_TRUE(qmk_jobs_docviews::set_param(*client_, view, user, "fld_filter_x ", "dos"));
  ASSERT_TRUE(qmk_jobs_docviews::set_param(*client_, "", user, "fld_filter_x ", "sin vista"));
  // The view was stored with braces and a capital A and is found without braces and with a small
  // one: both spellings are one view.
  EXPECT_TRUE(
      qmk_jobs_docviews::get_param(*client_, "0000000a-0000-4000-8000-00000000000a", user, "fld_filter_x ", value, ""));
  EXPECT_EQ(value, "dos");
  EXPECT_TRUE(qmk_jobs_docviews::get_param(*client_, "", user, "fld_filter_x ", value, ""));
  EXPECT_EQ(value, "sin vista");
  EXPECT_FALSE(qmk_jobs_docviews::get_param(*client_, view, user, "fld_filter_x", value, ""));
  EXPECT_FALSE(
      qmk_jobs_docviews::get_param(*client_, view, "0000000C-0000-4000-8000-00000000000C", "fld_filter_x ", value, ""));
}

CORE_INSTANTIATE_ENGINES(DocTableTest);

}  // namespace
