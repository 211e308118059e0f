/*
 * Writes what the database-link tests run on: the station's connection, an SQLite file with two
 * tables, a job with its panel settings, and a batch of four one-page documents. Create runs the
 * steps in order and stops at the first that reports failure. The job comes before the batch,
 * which is loaded under the job's name. The connection name "erp" ties the station file to the
 * job's links, and the entity "7" ties the batch to rows of the outside table.
 */
#include "XdbLinksFixture.h"

#include <webserver/fields/IXdbPanel.h>
#include <webserver/fields/qmv_xdbpanel_host.h>

#include <common/CSettingsFile.h>
#include <common/VarnFolders.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/StationConfig.h>
#include <core/client/varn_client.h>
#include <core/db/OutsideDb.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>

namespace {

// Columns are named as in the outside table, not as the job's fields, so "Telefono", "Alta" and
// "Notas" can have settings although no job field maps to them.
constexpr const char* kPanelSettings = R"(<xdbpanel>
  <link name="Proveedores">
    <field column="Nombre_Completo" required="1"/>
    <field column="Telefono" editable="0"/>
    <field column="Alta" hidden="1"/>
    <field column="Notas" default="Alta %job_name%"/>
  </link>
  <link name="Clientes" allow_add="0" allow_update="0"/>
</xdbpanel>
)";

// The station file of the data folder names the connection "erp".
bool WriteStation() {
  const std::string path = GetDataFolder() + "/" + StationConfig::kFileName;
  pugi::xml_document document;
  // A station file that loads keeps its other settings; otherwise a minimal one with an SQLite
  // database is started.
  if (!document.load_file(path.c_str())) {
    pugi::xml_node database = document.append_child("station").append_child("database");
    database.append_attribute("engine") = "sqlite";
    database.append_attribute("path") = "varn.db";
  }
  pugi::xml_node station = document.child("station");
  // Removing the old list first keeps repeated runs from piling up "erp" entries; it also drops
  // any other connection listed there.
  station.remove_child("dbconnections");
  pugi::xml_node connection = station.append_child("dbconnections").append_child("connection");
  connection.append_attribute("name") = "erp";
  connection.append_attribute("engine") = "sqlite";
  connection.append_attribute("connection") = "erp.db";
  return document.save_file(path.c_str());
}

bool WriteOutsideDatabase() {
  const std::string file = XdbLinksFixture::OutsideFile();
  // The old file must go, or CREATE TABLE would meet the tables of an earlier run. The empty file
  // made next is a valid, empty SQLite database.
  std::filesystem::remove(file);
  std::ofstream(file).close();
  std::string error;
  auto db = OutsideDb::Open("sqlite:" + file, error);
  if (!db) return false;
  // The two "proveedores" rows share the NIF and differ in entity, 7 against 8, so a lookup that
  // ignored the entity could return the wrong one.
  for (const char* statement :
       {"CREATE TABLE proveedores (NIF TEXT NOT NULL, Entity INTEGER, Nombre_Completo TEXT, Ciudad TEXT, "
        "Telefono TEXT, Alta TEXT, Notas TEXT)",
        "INSERT INTO proveedores VALUES ('B1', 7, 'ACME Suministros', 'Madrid', '910000001', '2024-01-01', NULL)",
        "INSERT INTO proveedores VALUES ('B1', 8, 'Otra entidad', 'Madrid', '910000002', '2024-02-02', 'otra')",
        "CREATE TABLE clientes (Codigo TEXT NOT NULL, Nombre TEXT, Alta TEXT)",
        "INSERT INTO clientes VALUES ('C1', 'Cliente uno', '2023')"})
    db->Execute(statement, {});
  return true;
}

// Role pairs follow the order of db_links, which is why "Codigo" starts with an empty pair: its
// key belongs to the second link.
int CreateJob(varn_client& client) {
  C_Varnex_Job job(client, 0);
  job.basedir = XdbLinksFixture::kJob;
  job.Name = XdbLinksFixture::kJob;
  job.AddUserField("NIF", varn_user_field_info::type_text)->dblink_roles = {{"LookupKey", "NIF"}};
  varn_user_field_info* name = job.AddUserField("Nombre", varn_user_field_info::type_text);
  name->dblink_roles = {{"MapField", "Nombre_Completo"}, {"MapField", "Nombre"}};
  name->set_property("default_value", "Nuevo %batch_name%");
  job.AddUserField("Ciudad", varn_user_field_info::type_text)->dblink_roles = {{"LookupKey/MapUpdate", "Ciudad"}};
  job.AddUserField("Codigo", varn_user_field_info::type_text)->dblink_roles = {{"", ""}, {"UpdateKey", "Codigo"}};
  job.db_links = {{"Proveedores", "", "erp", "", "proveedores", {{"batch_entity", "LookupKey", "Entity"}}},
                  {"Clientes", "", "erp", "", "clientes", {}}};
  job.xpanels = {kXdbPanelProgId};
  job.flow_stages = {"input", "index", "export"};
  // Saving comes first because the settings file is written into the job's configuration folder,
  // and an ofstream does not create folders.
  if (!job.Save(0)) return 0;
  std::ofstream(job.GetJobConfigDir() + "/" + kXdbPanelConfigFile) << kPanelSettings;
  return 1;
}

// A page printed with the document's supplier and city.
std::string WritePage(const std::string& folder, int number, const std::string& text) {
  // OpenCV takes rows before columns, so the page is 1000 wide and 700 high, the size given for
  // the page in WriteWords.
  cv::Mat image(700, 1000, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, text, {60, 120}, cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/xdb" + std::to_string(number) + ".png";
  // An empty path tells the caller that the image could not be written.
  return cv::imwrite(path, image) ? path : std::string();
}

// The words a reader finds on that page: "BARCELONA" where it is printed.
void WriteWords(varn_item* page) {
  // Each page gets the same single word; the NIF printed after it is not listed. The box starts at
  // x 60, where the text is drawn, and ends at y 125, just below the baseline at 120.
  std::ofstream(page->get_WordsFile(), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
         "<div class='ocr_page' title='bbox 0 0 1000 700'><span class='ocrx_word' title='bbox 60 70 420 125; "
         "x_wconf 95'>BARCELONA</span></div></body></html>\n";
}

int CreateBatch(varn_client& client) {
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(XdbLinksFixture::kJob, XdbLinksFixture::kBatch, 0, 0, "created")) return 0;
  batch.SetEntityID("7");
  // "B5" and "C9" have no row in the outside tables, so the second document covers keys that are
  // filled in but find no record.
  const char* values[][3] = {{"B1", "Madrid", "C1"}, {"B5", "Sevilla", "C9"}, {"", "", ""}, {"", "Lugo", ""}};
  int number = 0;
  for (const auto& [nif, city, code] : values) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    document->set_FieldValue("NIF", nif, 0);
    document->set_FieldValue("Ciudad", city, 0);
    document->set_FieldValue("Codigo", code, 0);
    // The counter is raised before use, giving each document its own file, from "xdb1.png" to
    // "xdb4.png".
    const std::string page =
        WritePage(client.folders().temp_folder + "/xdb", ++number, std::string("BARCELONA ") + nif);
    if (batch.AddElementToJob(0, page, "") != 1) return 0;
    // The page just added is the last item, so the words can be written only after AddElementToJob
    // has succeeded.
    WriteWords(document->get_item(document->get_item_count() - 1));
  }
  // The database is synchronised only if the batch was saved.
  return batch.Save("") && batch.db_sync_batch();
}

}  // namespace

std::string XdbLinksFixture::OutsideFile() { return GetDataFolder() + "/erp.db"; }

int XdbLinksFixture::Create(varn_client& client, const std::string& plugin_library) {
  return WriteStation() && WriteOutsideDatabase() && CreateJob(client) && CreateBatch(client) &&
         qmv_xdbpanel_host::Register(UserSettingsPath(), plugin_library);
}
