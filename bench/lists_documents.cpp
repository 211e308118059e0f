// The document list over one job of 100,000 documents with 10 index fields, on each engine:
// the first fill (the column catalogue built from the live schema, the count and the first
// page of 70 rows formatted into the table's model), one scroll step (the page after row
// 10,000), a text search in a box, a date period ("Este mes") and a sort by an index field;
// then the heap the table's rows hold after the first page, after scrolling 10,000 rows and
// after scrolling to the end (beside every row held), the way back to the top from there (the
// first page read again), and a WStandardItemModel of 10,000 rows (an item per cell).

#include "lists_documents.h"

#include "BenchTiming.h"
#include "lists_csv.h"
#include "lists_scroll.h"

#include <webserver/lists/varn_DocList_Model.h>
#include <webserver/lists/varn_docview_catalogue.h>
#include <webserver/lists/varn_docview_query.h>

#include <core/batch/varn_dbfs.h>
#include <core/client/varn_client.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/DbDialect.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <webui/WStandardItemModel.h>

#include <soci/soci.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Fills one job with generated documents and times the list's reader and table model over them.
// Catalogue supplies the columns, Input the query, a varn_docview_reader the records, and SourceOf
// turns each read into a page of formatted cells that the model pulls through ReadNext.
// RunDocumentList drives it: data first, then the timings, the heap figures and last the CSV
// download. The models hold references to their reader and definition, so those have to live
// longer than the model.
constexpr int kDocuments = 100000;
constexpr int kPerBatch = 100;
// Only printed in the heap report; the pages are read with the limit that the model hands to its
// source, so changing this number does not change the reads.
constexpr int kPage = 70;
constexpr int kDeepRow = 10000;
// The heading printed in lists_bench.cpp spells out the documents, the page size and these runs as
// plain text, so it has to be edited along with the constants.
constexpr int kRuns = 5;
constexpr const char* kJob = "AAAAAAAA-0000-4000-8000-000000000001";
// Fill, Catalogue, Input and the sort all reach the job's table through this name. It is also
// pasted between quotes into an INSERT, so it must not contain a quote itself.
constexpr const char* kJobName = "Facturas";

// The leading letter keeps batch and document ids apart for the same number: Id('B', 7) gives
// B0000000-0000-4000-8000-000000000007, and 'D' gives the document's.
std::string Id(char kind, int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%c0000000-0000-4000-8000-%012d", kind, n);
  return text;
}

// Local time, written largest unit first so that the text sorts in time order.
std::string Stamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The job table with ten fields (texts, amounts, integers, dates), 1,000 batches of 100
// documents, created a minute apart up to now.
void Fill(varn_client& client) {
  {
    // The job's table as the batch saves make it, with its fields' indexes.
    C_Varnex_Job job(client, 0);
    job.Name = kJobName;
    using field = varn_user_field_info;
    // These names are repeated in the column list of the INSERT below; a field renamed or removed
    // here has to change there too.
    for (auto [name, type] : std::initializer_list<std::pair<const char*, int>>{{"Proveedor", field::type_text},
                                                                                {"Factura", field::type_text},
                                                                                {"Concepto", field::type_text},
                                                                                {"Importe", field::type_amount},
                                                                                {"Impuestos", field::type_amount},
                                                                                {"Unidades", field::type_integer},
                                                                                {"Lineas", field::type_integer},
                                                                                {"Fecha", field::type_date},
                                                                                {"Vencimiento", field::type_date},
                                                                                {"Notas", field::type_text}})
      job.AddUserField(name, type);
    // Creates the table that the INSERT below writes to, so it has to run before that statement is
    // prepared.
    varn_dbfs::sync_job_table(client, job);
  }
  DbLease lease = client.db();
  const std::string table = DbCatalog::Quote(varn_dbfs::job_table(kJobName));
  soci::session& sql = lease->sql();
  // One transaction around more than 200,000 inserts spares a commit per row. If a statement
  // throws, leaving the function without the commit rolls everything back.
  soci::transaction transaction(sql);
  sql << "INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" << kJob << "', '" << kJobName << "')";
  // SOCI binds these by reference and reads them at each execute, so they are declared before the
  // statements and the loop only assigns new values.
  std::string batch, name, doc, created, supplier, invoice, subject, date;
  int position = 0, units = 0;
  double amount = 0;
  soci::statement batches = (sql.prepare << "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status) "
                                            "VALUES (:b, '"
                                         << kJob << "', :n, 'processed')",
                             soci::use(batch, "b"), soci::use(name, "n"));
  soci::statement status =
      (sql.prepare << "INSERT INTO qmv_doc_status (id_doc, id_batch, doc_status, val_status, docpos, doc_pages, "
                      "doc_creation, doc_processed) VALUES (:d, :b, 'manual_index', '1', :p, 1, :c, 1)",
       soci::use(doc, "d"), soci::use(batch, "b"), soci::use(position, "p"), soci::use(created, "c"));
  // Four variables are bound twice: amount fills Importe and Impuestos, units fills Unidades and
  // Lineas, date fills Fecha and Vencimiento, and subject fills Concepto and Notas.
  soci::statement rows =
      (sql.prepare << "INSERT INTO " << table
                   << " (iddoc, idbatch, docpos, \"Proveedor\", \"Factura\", \"Concepto\", \"Importe\", "
                      "\"Impuestos\", \"Unidades\", \"Lineas\", \"Fecha\", \"Vencimiento\", \"Notas\") VALUES (:d, :b, "
                      ":p, :s, :i, :c, :a, :t, :u, :l, :f, :v, :n)",
       soci::use(doc, "d"), soci::use(batch, "b"), soci::use(position, "p"), soci::use(supplier, "s"),
       soci::use(invoice, "i"), soci::use(subject, "c"), soci::use(amount, "a"), soci::use(amount, "t"),
       soci::use(units, "u"), soci::use(units, "l"), soci::use(date, "f"), soci::use(date, "v"),
       soci::use(subject, "n"));
  // Read once, so that the spacing between documents stays exact however long the fill takes.
  const std::time_t now = std::time(nullptr);
  for (int i = 0; i < kDocuments; ++i) {
    // Every hundredth document opens a batch, whose id then stays in the bound variable for the
    // documents that follow. Document 250 belongs to batch 2 (B00002), opened at document 200, and
    // has position 51.
    if (i % kPerBatch == 0) {
      batch = Id('B', i / kPerBatch);
      char text[16];
      std::snprintf(text, sizeof text, "B%05d", i / kPerBatch);
      name = text;
      batches.execute(true);
    }
    doc = Id('D', i);
    position = i % kPerBatch + 1;
    // Document 0 is 100,000 minutes old (about 69 days) and the last one is a minute old.
    created = Stamp(now - static_cast<std::time_t>(kDocuments - i) * 60);
    status.execute(true);
    supplier = "Proveedor " + std::to_string(i % 97);
    invoice = "F-" + std::to_string(i);
    subject = "Concepto de la factura " + std::to_string(i % 13);
    // Runs from 0 to 1248.75 and repeats every 1,000 documents, so 100 documents share each
    // amount.
    amount = (i % 1000) * 1.25;
    units = i % 50;
    date = created;
    rows.execute(true);
  }
  transaction.commit();
}

// Reads the live schema, so the job's table must exist already. The displayed columns are chosen
// from view_fields, which is why the fields are filled first and the labels rebuilt last.
varn_docview_definition Catalogue(varn_client& client) {
  varn_docview_definition definition;
  varn_docview_catalogue_input input;
  input.job_name = kJobName;
  input.translate = [](const std::string& text) { return text; };
  definition.view_fields = varn_docview_catalogue(client, input);
  definition.orderview_fields = varn_docview_default_display(definition.view_fields);
  definition.RebuildLabels();
  return definition;
}

// Leaves search_where unset, so the query covers the whole job; the searches set it on their own
// copy.
varn_docview_query_input Input(const varn_docview_definition&) {
  varn_docview_query_input input;
  input.job_table = varn_dbfs::job_table(kJobName);
  input.job_id = kJob;
  return input;
}

// The table's pages from `reader`, formatted as the screen formats them.
varn_DocList_Model::Window::Source SourceOf(varn_client& client, const varn_docview_definition& definition,
                                            const varn_docview_reader& reader) {
  // Everything is captured by reference and the model keeps this function, so client, definition
  // and reader must all outlive the model.
  return [&client, &definition, &reader](const std::optional<varn_docview_position>& after, int limit) {
    varn_docview_read read = reader.Read(client, after, limit);
    varn_DocList_Format format;
    varn_DocList_Model::Window::Page page;
    for (varn_docview_record& record : read.records) {
      varn_DocList_Row row;
      row.doc_id = record.doc_id;
      for (size_t k = 0; k < record.values.size(); ++k) {
        // Values come in the order of orderview_fields, so index k pairs a value with its field. A
        // field that the definition does not find is formatted as type 202.
        const view_field* field = definition.Find(definition.orderview_fields[k]);
        row.cells.push_back(format.Cell(varn_docview_result_name(definition.orderview_fields[k]),
                                        field ? field->db_type : 202, record.values[k]));
      }
      page.rows.push_back(std::move(row));
    }
    page.last = std::move(read.last);
    page.at_end = read.at_end;
    return page;
  };
}

// A table model reading from `reader`, with its first page.
std::unique_ptr<varn_DocList_Model> FirstPage(varn_client& client, const varn_docview_definition& definition,
                                              const varn_docview_reader& reader) {
  auto model = std::make_unique<varn_DocList_Model>();
  model->Reset(definition.orderview_fields);
  model->ReadFrom(SourceOf(client, definition, reader));
  model->ReadNext();
  return model;
}

// A fill's answer as the screen gives it: the first page (its count follows on the next one).
void FirstFill(varn_client& client, const varn_docview_definition& definition, const varn_docview_query_input& input) {
  // The reader is built anew for each call and the model is dropped at the end of the next
  // statement, so the time includes building and destroying both.
  varn_docview_reader reader(definition, input, "");
  FirstPage(client, definition, reader);
}

double CountMs(varn_client& client, const varn_docview_definition& definition, const varn_docview_query_input& input) {
  return MedianMs(kRuns, [&] { (void)varn_docview_reader(definition, input, "").Count(client); });
}

void Print(const char* engine, const char* what, double ms) { std::printf("%-11s %-44s %9.3f ms\n", engine, what, ms); }

void Memory(varn_client& client, const varn_docview_definition& definition) {
  // Taken before the reader and the model exist, so that ScrollThrough can subtract whatever was
  // on the heap earlier, such as the caller's own scrolled model.
  const std::size_t before = HeapInUse();
  varn_docview_reader reader(definition, Input(definition), "");
  auto model = FirstPage(client, definition, reader);
  const ScrollFigures figures = ScrollThrough(*model, before, kDeepRow, kRuns);
  const int all = figures.all;
  // Beside it every row held, as the table held them before it dropped pages.
  const int columns = model->columnCount();
  const std::size_t whole_before = HeapInUse();
  auto whole = std::make_unique<varn_DocList_Model>();
  whole->Reset(definition.orderview_fields);
  {
    // The block frees this vector before the heap is read again, leaving the rows that the model
    // took over.
    std::vector<varn_DocList_Row> held;
    for (int r = 0; r < all; ++r) held.push_back(model->Row(r));
    whole->Append(std::move(held));
  }
  const std::size_t whole_bytes = HeapInUse() - whole_before;
  const std::size_t items_before = HeapInUse();
  auto items = std::make_unique<webui::WStandardItemModel>(0, columns);
  for (int r = 0; r < kDeepRow; ++r) {
    webui::WStandardItem::Items row;
    for (int c = 0; c < columns; ++c) {
      // Read from the model that holds every row, so no page has to be fetched while the items are
      // being measured.
      const varn_DocList_Cell& cell = whole->Row(r).cells[static_cast<size_t>(c)];
      row.push_back(std::make_unique<webui::WStandardItem>(cell.text));
      if (!cell.icon.empty()) row.back()->setIcon(cell.icon);
    }
    items->appendRow(std::move(row));
  }
  const std::size_t item_bytes = HeapInUse() - items_before;
  std::printf("            table rows after the first page              %9zu bytes (%d rows)\n", figures.first_page,
              kPage);
  std::printf("            table rows after scrolling %d rows        %9zu bytes\n", figures.rows, figures.scrolled);
  std::printf(
      "            table rows after scrolling to the end        %9zu bytes (%d rows; all of them held: %zu bytes)\n",
      figures.to_end, all, whole_bytes);
  std::printf("            back to the top from the end                 %9.3f ms (the first page read again)\n",
              figures.back_ms);
  std::printf("            WStandardItemModel of %d rows             %9zu bytes, %5zu a row (%d columns)\n", kDeepRow,
              item_bytes, item_bytes / static_cast<size_t>(kDeepRow), columns);
}

}  // namespace

// Expects a database without this job, since Fill inserts fixed ids.
void RunDocumentList(const char* engine, varn_client& client, bool postgres) {
  Fill(client);
  // Gives PostgreSQL's planner statistics on the rows just loaded, before anything is timed.
  if (postgres) client.db()->sql() << "ANALYZE";
  DbLease lease = client.db();
  DbDialect dialect = lease->dialect();
  varn_docview_definition definition = Catalogue(client);
  Print(engine, "first fill (catalogue, first page)", MedianMs(kRuns, [&] {
          const varn_docview_definition fresh = Catalogue(client);
          FirstFill(client, fresh, Input(fresh));
        }));
  Print(engine, "  its count, on the next answer", CountMs(client, definition, Input(definition)));
  varn_docview_reader deep_reader(definition, Input(definition), "");
  auto deep = FirstPage(client, definition, deep_reader);
  while (deep->rowCount() < kDeepRow) deep->ReadNext();
  // Each run reads the page after the previous one, so the median is over successive pages and not
  // over one page read repeatedly.
  Print(engine, "scroll step after row 10,000", MedianMs(kRuns, [&] { deep->ReadNext(); }));

  varn_docview_filter_context context;
  // The context keeps a pointer to the local dialect, which has to stay alive as long as searches
  // are built.
  context.dialect = &dialect;
  std::time_t now = std::time(nullptr);
  localtime_r(&now, &context.now);
  context.date_format = "dd/MM/yyyy";
  context.period_words = {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Este mes", "Mes anterior"};
  auto searched = [&](const std::string& dbname, const std::string& text) {
    varn_docview_query_input input = Input(definition);
    // Built once outside the timed lambdas, so neither figure includes turning the typed text into
    // a condition.
    input.search_where = varn_docview_search_where(definition, {{dbname, text}}, context);
    return std::pair(MedianMs(kRuns, [&] { FirstFill(client, definition, input); }),
                     CountMs(client, definition, input));
  };
  // "B0050" fits batches B00500 to B00509, 1,000 documents. "Este mes" depends on the day of the
  // run: with a document a minute, noon on the 15th gives about 20,900.
  for (auto [what, dbname, text] :
       {std::tuple("search \"B0050\" in \"Lote\"", "[qmv_batches_status].batch_name", "B0050"),
        std::tuple("\"Este mes\" in \"Fecha creación\"", "[qmv_doc_status].doc_creation", "Este mes")}) {
    const auto [page, count] = searched(dbname, text);
    Print(engine, what, page);
    Print(engine, "  its count, on the next answer", count);
  }
  // A copy, so that the heap and CSV measurements below still use the unsorted definition.
  varn_docview_definition sorted = definition;
  sorted.sort_fields = {{"[" + varn_dbfs::job_table(kJobName) + "].[Importe]", 2}};
  Print(engine, "sort by \"Importe\" descending", MedianMs(kRuns, [&] { FirstFill(client, sorted, Input(sorted)); }));
  Memory(client, definition);
  RunDocumentCsv(engine, client, definition, Input(definition));
}
