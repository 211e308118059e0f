// The batch grid over 100,000 batches of two jobs, on each engine: the first fill (a page of
// 70 rows read into the grid's model), one scroll step (the page after row 10,000), a search
// and a sort by another column, each beside the same statement run bare through SOCI (the
// difference is our overhead; the scroll step also beside the same page read with OFFSET);
// then the heap the grid's rows hold after the first page, after scrolling 10,000 rows and
// after scrolling to the end (beside every row held), the way back to the top from there (the
// first page read again), and a WStandardItemModel of 10,000 rows (one item per cell, as
// webui_views_bench's model). SQLite runs on a temporary file; PostgreSQL on VARN_BENCH_PG (a
// connection string), in a schema of its own that is dropped afterwards. The document list's
// part follows (lists_documents.cpp).

#include "BenchDatabases.h"

#include "BenchTiming.h"
#include "lists_documents.h"
#include "lists_scroll.h"

#include <webserver/lists/varn_JobBatches_Model.h>

#include <core/batch/BatchGridQuery.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/DbConnection.h>
#include <core/db/DbDialect.h>
#include <core/db/DbTime.h>
#include <core/users/qmv_user.h>
#include <webui/WStandardItemModel.h>

#include <soci/soci.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBatches = 100000;
constexpr int kPage = 70;
constexpr int kDeepRow = 10000;
constexpr int kRuns = 9;
const char* const kJobs[] = {"AAAAAAAA-0000-4000-8000-000000000001", "BBBBBBBB-0000-4000-8000-000000000002"};
const char* const kStates[] = {"processed", "processing_error", "manual_index", "exported", "export_error_status"};

struct Fixture {
  std::vector<std::string> users;
};

// Two jobs, three users and two entities; batch i of job i % 2 in a state of five, owned and
// last edited by users in turn (every seventh without an editor), created a minute apart.
Fixture Fill(varn_client& client) {
  Fixture fixture;
  for (const char* name : {"ana", "luis", "marta"}) {
    qmv_user user(client);
    user.create_user(name, std::string(name) + "@example.org", name, "bench-password", "operator", 1);
    fixture.users.push_back(user.id());
  }
  client.patterns_man().entities_add("E1", "Norte", "");
  client.patterns_man().entities_add("E2", "Sur", "");
  DbLease lease = client.db();
  soci::session& sql = lease->sql();
  soci::transaction transaction(sql);
  sql << "INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" << kJobs[0] << "', 'Facturas')";
  sql << "INSERT INTO qmv_jobs (id_job, job_name) VALUES ('" << kJobs[1] << "', 'Albaranes')";
  std::string id, job, name, state, owner, editor, entity;
  int documents = 0, errors = 0;
  std::tm created{};
  soci::indicator editor_set = soci::i_ok;
  soci::statement insert =
      (sql.prepare << "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, id_owner, id_usr, "
                      "entity_id, batch_documents, batch_errors, date_created, last_changes) VALUES (:id, :job, "
                      ":name, :state, :owner, :editor, :entity, :documents, :errors, :created, :created)",
       soci::use(id, "id"), soci::use(job, "job"), soci::use(name, "name"), soci::use(state, "state"),
       soci::use(owner, "owner"), soci::use(editor, editor_set, "editor"), soci::use(entity, "entity"),
       soci::use(documents, "documents"), soci::use(errors, "errors"), soci::use(created, "created"));
  const auto start = std::chrono::system_clock::now() - std::chrono::minutes(kBatches);
  for (int i = 0; i < kBatches; ++i) {
    char text[48];
    std::snprintf(text, sizeof text, "DDDDDDDD-0000-4000-8000-%012d", i);
    id = text;
    std::snprintf(text, sizeof text, "B%06d", i);
    name = text;
    job = kJobs[i % 2];
    state = kStates[i % 5];
    owner = fixture.users[static_cast<size_t>(i) % 3];
    editor = fixture.users[static_cast<size_t>(i + 1) % 3];
    editor_set = i % 7 == 0 ? soci::i_null : soci::i_ok;
    entity = i % 2 ? "E1" : "E2";
    documents = 1 + i % 40;
    errors = i % 7;
    created = ToLocalTm(start + std::chrono::minutes(i));
    insert.execute(true);
  }
  transaction.commit();
  return fixture;
}

BatchGridFilter Filter(const Fixture& fixture) {
  BatchGridFilter filter;
  filter.job_ids = {kJobs[0], kJobs[1]};
  filter.user_id = fixture.users[0];
  return filter;
}

// The position of the row `rows` rows down, as the grid's pages reach it.
std::optional<BatchGridPosition> PositionAt(varn_client& client, const BatchGridFilter& filter, int rows) {
  std::optional<BatchGridPosition> last;
  for (int read = 0; read < rows; read += kPage)
    last = BatchGridQuery::Page(client, filter, last, kPage).back().position;
  return last;
}

// A grid model reading `filter`'s rows, with its first page.
std::unique_ptr<varn_JobBatches_Model> FirstPage(varn_client& client, const BatchGridFilter& filter) {
  auto model = std::make_unique<varn_JobBatches_Model>([](const std::string& text) { return text; });
  model->ReadFrom(client, filter);
  model->ReadNext();
  return model;
}

// The page statement run bare through SOCI with the values Page binds, every column read as
// text as the grid reads it.
void BarePage(varn_client& client, const BatchGridFilter& filter, const std::optional<BatchGridPosition>& after,
              const std::string& tail = "") {
  DbLease lease = client.db();
  std::vector<std::pair<std::string, std::string>> texts;
  for (size_t i = 0; i < filter.job_ids.size(); ++i) texts.emplace_back("j" + std::to_string(i), filter.job_ids[i]);
  if (!filter.search.empty()) texts.emplace_back("search", DbDialect::LikeContains(filter.search));
  if (after) texts.emplace_back("after_id1", after->id);
  int limit = kPage;
  std::string sql = BatchGridQuery::Sql(lease->dialect(), filter, after) + tail;
  // The value read last, bound where the statement says it.
  for (const char* name : {"after_key1", "after_key2"})
    if (after && after->key && sql.find(std::string(":") + name) != std::string::npos)
      texts.emplace_back(name, *after->key);
  soci::details::prepare_temp_type prepared = (lease->sql().prepare << sql);
  for (auto& [name, value] : texts) prepared, soci::use(value, name);
  prepared, soci::use(limit, "limit");
  soci::rowset<soci::row> rows(prepared);
  for (const soci::row& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c)
      if (row.get_indicator(c) != soci::i_null && row.get_properties(c).get_data_type() == soci::dt_string)
        (void)row.get<std::string>(c);
}

void Print(const char* engine, const char* what, double ours, double bare) {
  std::printf("%-11s %-36s %9.3f ms   bare SOCI %9.3f ms   overhead %+7.3f ms\n", engine, what, ours, bare,
              ours - bare);
}

// The same rows in a WStandardItemModel: an item per cell with its text, the state and
// error icons and the state's tool tip, as a grid built of items would hold them.
std::unique_ptr<webui::WStandardItemModel> ItemModelOf(const varn_JobBatches_Model& model, int rows) {
  auto items = std::make_unique<webui::WStandardItemModel>(0, varn_JobBatches_Model::kColumns);
  for (int r = 0; r < rows; ++r) {
    const varn_JobBatches_Record& record = model.Record(r);
    webui::WStandardItem::Items row;
    for (int c = 0; c < varn_JobBatches_Model::kColumns; ++c) {
      row.push_back(std::make_unique<webui::WStandardItem>(model.DisplayText(record, c)));
      if (c == 0) row.back()->setIcon(varn_JobBatches_Model::StatusIcon(record.status, record.errors));
      if (c == 0) row.back()->setToolTip("Estado del lote: " + record.status);
      if (c == 1) row.back()->setIcon("qmv/icons_o/24x24/check.png");
    }
    items->appendRow(std::move(row));
  }
  return items;
}

void MeasureMemory(varn_client& client, const BatchGridFilter& filter) {
  const std::size_t before = HeapInUse();
  auto model = FirstPage(client, filter);
  const ScrollFigures figures = ScrollThrough(*model, before, kDeepRow, kRuns);
  const int all = figures.all;
  // Beside it every row held, as the grid held them before it dropped pages.
  const std::size_t whole_before = HeapInUse();
  auto whole = std::make_unique<varn_JobBatches_Model>([](const std::string& text) { return text; });
  {
    std::vector<varn_JobBatches_Record> records;
    for (int r = 0; r < all; ++r) records.push_back(model->Record(r));
    whole->Append(std::move(records));
  }
  const std::size_t whole_bytes = HeapInUse() - whole_before;
  const std::size_t items_before = HeapInUse();
  auto items = ItemModelOf(*whole, kDeepRow);
  const std::size_t item_bytes = HeapInUse() - items_before;
  std::printf("            grid rows after the first page      %9zu bytes (%d rows)\n", figures.first_page, kPage);
  std::printf("            grid rows after scrolling %d rows %9zu bytes\n", figures.rows, figures.scrolled);
  std::printf("            grid rows after scrolling to the end %9zu bytes (%d rows; all of them held: %zu bytes)\n",
              figures.to_end, all, whole_bytes);
  std::printf("            back to the top from the end          %9.3f ms (the first page read again)\n",
              figures.back_ms);
  std::printf("            WStandardItemModel of %d rows     %9zu bytes, %5zu a row (%zu a cell)\n", kDeepRow,
              item_bytes, item_bytes / static_cast<size_t>(kDeepRow),
              item_bytes / static_cast<size_t>(kDeepRow) / varn_JobBatches_Model::kColumns);
}

void RunAll(const char* engine, const DbSettings& settings, const std::string& data_folder) {
  varn_client client;
  if (!PrepareBenchClient(client, engine, settings, data_folder)) return;
  const Fixture fixture = Fill(client);
  if (settings.engine == DbEngine::PostgreSQL) client.db()->sql() << "ANALYZE qmv_batches_status";
  BatchGridFilter filter = Filter(fixture);

  const double first = MedianMs(kRuns, [&] { FirstPage(client, filter); });
  Print(engine, "first fill (errors, descending)", first, MedianMs(kRuns, [&] { BarePage(client, filter, {}); }));

  // Down to row 10,000, then the next page from there.
  auto deep = FirstPage(client, filter);
  while (deep->rowCount() < kDeepRow) deep->ReadNext();
  const double step = MedianMs(kRuns, [&] { deep->ReadNext(); });
  const std::optional<BatchGridPosition> last = PositionAt(client, filter, kDeepRow);
  const double step_bare = MedianMs(kRuns, [&] { BarePage(client, filter, last); });
  Print(engine, "scroll step after row 10,000", step, step_bare);
  const std::string offset = " OFFSET " + std::to_string(kDeepRow);
  const double offset_bare = MedianMs(kRuns, [&] { BarePage(client, filter, {}, offset); });
  std::printf("%-11s %-36s %9.3f ms   (bare, after the last row: %.3f ms)\n", engine,
              "  the same page read with OFFSET", offset_bare, step_bare);

  BatchGridFilter search = filter;
  search.search = "error";
  const double searched = MedianMs(kRuns, [&] { FirstPage(client, search); });
  Print(engine, "search \"error\", first page", searched, MedianMs(kRuns, [&] { BarePage(client, search, {}); }));

  BatchGridFilter sorted = filter;
  sorted.sort = {9, false};  // the owner's name
  const double sort = MedianMs(kRuns, [&] { FirstPage(client, sorted); });
  Print(engine, "sort by owner, first page", sort, MedianMs(kRuns, [&] { BarePage(client, sorted, {}); }));
  MeasureMemory(client, filter);
}

void RunDocuments(const char* engine, const DbSettings& settings, const std::string& data_folder) {
  varn_client client;
  if (!PrepareBenchClient(client, engine, settings, data_folder)) return;
  RunDocumentList(engine, client, settings.engine == DbEngine::PostgreSQL);
}

}  // namespace

int main() {
  std::printf("Batch grid over %d batches of two jobs, pages of %d rows (median of %d runs)\n", kBatches, kPage, kRuns);
  RunOnSqlite(RunAll);
  RunOnPostgres(RunAll);
  std::printf(
      "\nDocument list over one job of 100,000 documents with 10 index fields, pages of 70 rows (median of 5 "
      "runs)\n");
  RunOnSqlite(RunDocuments);
  RunOnPostgres(RunDocuments);
  return 0;
}
