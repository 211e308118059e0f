// The database-link form's lookup of a 30-column record and the drawing of its rows (the
// form's set_current and the HTML of its view), beside the bare SOCI select of the same row on
// an open session and with the connection opened for it (the form opens one per lookup).
// SQLite runs on a temporary file; PostgreSQL on VARN_BENCH_PG (a libpq connection string) in
// a schema of its own, dropped afterwards. Medians of 50.

#include "BenchTiming.h"

#include <webserver/fields/qmv_xdblinksform.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/StationConfig.h>
#include <core/client/varn_client.h>
#include <core/db/OutsideDb.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/CoreSecrets.h>

#include <webui/WContainerWidget.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kColumns = 30;
constexpr int kRows = 2000;
constexpr int kRuns = 50;

// Two digits give c01 to c30. The link's key role and the bare select both spell the key column as
// c01, so this pattern can't change alone.
std::string Column(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "c%02d", i);
  return name;
}

// Creates the table "wide" and fills it with 2,000 rows of text. The table must not exist yet,
// which holds because each run starts from a new file or schema.
void FillTable(OutsideDb& db, const std::string& schema) {
  const std::string table = OutsideDb::TableReference(schema, "wide");
  std::string columns;
  for (int i = 1; i <= kColumns; ++i) columns += (i > 1 ? ", " : "") + Column(i) + " VARCHAR(40)";
  db.Execute("CREATE TABLE " + table + " (" + columns + ")", {});
  // The lookups search on c01, so the index spares them a scan of all the rows.
  db.Execute("CREATE INDEX wide_key ON " + table + " (c01)", {});
  std::string parameters;
  // Builds the list :p0 to :p29, one placeholder for each of the thirty values bound to a row.
  for (int i = 0; i < kColumns; ++i) parameters += (i ? ", :p" : ":p") + std::to_string(i);
  // One transaction holds all the inserts; otherwise each of the 2,000 would be committed by
  // itself, which is slow on a file database.
  db.sql().begin();
  for (int row = 0; row < kRows; ++row) {
    std::vector<OutsideValue> values;
    // The keys K0 to K1999 are unique, so K1234 finds exactly one row. Its second column holds
    // "value 2468", from 1234 * 2.
    values.push_back(OutsideValue::Text("K" + std::to_string(row)));
    for (int i = 2; i <= kColumns; ++i) values.push_back(OutsideValue::Text("value " + std::to_string(row * i)));
    db.Execute("INSERT INTO " + table + " VALUES (" + parameters + ")", values);
  }
  db.sql().commit();
}

// Writes a station file that names the connection "bench", loads it and times three ways to fetch
// the same row. If the connection can't be opened, it prints the reason and returns without
// figures.
void Measure(const char* engine, const std::string& folder, const std::string& dsn_engine,
             const std::string& connection, const std::string& schema) {
  std::filesystem::create_directories(folder);
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before LoadConfigFile reads it.
  std::ofstream(folder + "/" + StationConfig::kFileName)
      << "<station><database engine=\"sqlite\" path=\"" << folder << "/varn.db\"/><dbconnections><connection "
      << "name=\"bench\" engine=\"" << dsn_engine << "\" connection=\"" << connection
      << "\"/></dbconnections></station>";
  varn_client client;
  client.LoadConfigFile(folder, 0);
  const std::string dsn = client.GetDBDSN("bench");
  std::string error;
  std::unique_ptr<OutsideDb> db = OutsideDb::Open(dsn, error);
  if (!db) {
    std::printf("%-11s skipped: %s\n", engine, error.c_str());
    return;
  }
  FillTable(*db, schema);

  C_Varnex_Job job(client, 0);
  // The role ties the field "Clave" to column c01, so the document's value K1234 becomes the
  // lookup key.
  job.AddUserField("Clave", varn_user_field_info::type_text)->dblink_roles = {{"LookupKey", "c01"}};
  // set_current below picks this link by its name "Ancho", and the connection name must be the one
  // in the station file.
  job.db_links = {{"Ancho", "", "bench", schema, "wide", {}}};
  C_Varnex_Batch batch(client, 0, &job);
  varn_item document(nullptr, 1, "doc");
  document.set_FieldValue("Clave", "K1234", 0);
  qmv_xdblinksform form;
  std::unique_ptr<webui::WContainerWidget> view = form.create_view();
  size_t html = 0;
  const double form_ms = MedianMs(kRuns, [&] {
    // The form and its view are kept between runs, so their creation isn't timed. Asking for the
    // HTML puts the drawing of the rows into the figure.
    form.set_current("Ancho", view.get(), &batch, &document, nullptr);
    html = view->html().size();
  });

  const std::string select = "SELECT * FROM " + OutsideDb::TableReference(schema, "wide") + " WHERE c01 = :p0";
  const std::vector<OutsideValue> key = {OutsideValue::Text("K1234")};
  size_t columns = 0;
  // This uses the session opened above, so no connection cost is included. at(0) throws if the row
  // is missing, so an empty result can't pass for a fast one.
  const double bare_ms = MedianMs(kRuns, [&] { columns = db->Select(select, key, 1).at(0).values.size(); });
  const double bare_open_ms = MedianMs(kRuns, [&] {
    std::string ignored;
    // The temporary connection is destroyed at the end of the statement, so opening and closing
    // both fall inside the timing. Only the column count is kept.
    columns = OutsideDb::Open(dsn, ignored)->Select(select, key, 1).at(0).values.size();
  });
  std::printf(
      "%-11s form lookup and drawing %8.3f ms (%zu bytes of HTML)  bare SOCI select %8.3f ms, "
      "with its connection %8.3f ms  (%zu columns, %d rows)\n",
      engine, form_ms, html, bare_ms, bare_open_ms, columns, kRows);
}

}  // namespace

int main() {
  const auto base = std::filesystem::temp_directory_path() / ("varn-bench-xdb-" + CoreSecrets::RandomHex(6));
  const std::string sqlite_folder = (base / "sqlite").string();
  std::filesystem::create_directories(sqlite_folder);
  // Leaves an empty file, which SQLite accepts as a database without tables.
  std::ofstream(sqlite_folder + "/erp.db").close();
  Measure("SQLite", sqlite_folder, "sqlite", sqlite_folder + "/erp.db", "");
  const char* server = std::getenv("VARN_BENCH_PG");
  // An unset variable and an empty one both skip PostgreSQL.
  if (server && *server) {
    const std::string schema = "bench_" + CoreSecrets::RandomHex(6);
    std::string error;
    // This separate session creates the schema before Measure connects and drops it afterwards;
    // CASCADE takes the table and its index along.
    auto admin = OutsideDb::Open(std::string("postgresql:") + server, error);
    if (admin) {
      admin->Execute("CREATE SCHEMA " + schema, {});
      Measure("PostgreSQL", (base / "pg").string(), "postgresql", server, schema);
      admin->Execute("DROP SCHEMA " + schema + " CASCADE", {});
    } else {
      std::printf("PostgreSQL  failed: %s\n", error.c_str());
    }
  } else {
    std::printf("PostgreSQL  skipped: set VARN_BENCH_PG to a connection string to measure it\n");
  }
  std::filesystem::remove_all(base);
  return 0;
}
