// Test data for the verification workspace's browser tests, written through the core into
// the station's data folder (VARN_DATA_DIR / VARN_DB, as varn_qmv finds it):
//   varn_verify_testdata USER PASSWORD [BATCH [USER_TYPE]]
// makes sure the job "Facturas" exists (fields "Referencia" text, "Fecha" date, "Importe"
// amount, one document type "Factura"), that USER exists (type "operator" unless given)
// with a role on the job, and that the batch BATCH (default "LOTE001") exists with 3
// documents of 2 generated pages each; prints the batch key "Facturas\BATCH". The amounts of
// the first two documents were read from their first page, as the core's zone reading stores
// a value (confidence 95, then 30); the third document's amount has no source.
//   varn_verify_testdata --canvas USER PASSWORD
// makes the same job and user and the page canvas's batch "LIENZO" (see canvas_testdata.h).
//   varn_verify_testdata --masterkeys USER PASSWORD [USER_TYPE]
//   varn_verify_testdata --typetriggers USER PASSWORD [USER_TYPE]  (the same, "Factura B" owning
//     the triggers "PEDIDO", whose word the first document's page holds, and "NUNCA")
//   varn_verify_testdata --dblinks USER PASSWORD [USER_TYPE]  (the database links' fixture)
//   varn_verify_testdata --itags USER PASSWORD [USER_TYPE]
// makes the job "Claves" with its master keys, USER with a role on it and the batch "MK001"
// (see masterkey_testdata.h); prints "Claves\MK001".
//   varn_verify_testdata --areas USER PASSWORD [USER_TYPE]
// makes the database job "Capturas", USER with a role on it and the batch "AREAS" for reading
// areas of the page into the form (see areas_testdata.h); prints "Capturas\AREAS".
//   varn_verify_testdata --xgrid USER PASSWORD [USER_TYPE]
// the same with the job, type and batch of the capture-table panel (see xgrid_testdata.h);
// prints "Tablas\XGRID".
//   varn_verify_testdata --templates USER PASSWORD [USER_TYPE [BATCH]]
// makes the job "Plantillas" for template configuration (trigger-engine version 1; the
// triggers "ULTIMA" and "NUNCA" of the type "Configurar" and the global "GLOBAL"), USER with a
// role on it, and the batch BATCH: "PL001" (default) with the types "Configurar",
// "Revisar", "Listo", "Sin uso" and one with an 81-character name ("N" and 80 "x"), one
// document of each used type (the first of 3 pages, its last page holding the word "ULTIMA"), or
// "PL120" with the types "Tipo 001" to "Tipo 120", one one-page document each (another name:
// the documents of "PL001" again, on the same types). Every type
// starts "toconfigure"; the tests set other states in the table. Prints "Plantillas\BATCH".
//   varn_verify_testdata --finishing USER PASSWORD BATCH STATES [APPROVAL [REFUSE_ERRORS]]
// makes the job "Cierre", USER with a role on it and the batch BATCH of one-page documents in
// the comma-separated STATES (see finishing_testdata.h); APPROVAL "1" sets the job parameter
// "job_flow_approval" to "1" (else "0"), REFUSE_ERRORS "1" makes the job refuse to export
// batches with errors (else not). Prints "Cierre\BATCH".
//   varn_verify_testdata --userbuttons USER PASSWORD [BATCH]
// as the first form, and gives the job "Facturas" three user buttons: "Sellar" (tooltip "Sella
// el documento", key "F9", style "btn-info"), whose script sets "Referencia" to "SELLADO" and
// renames it "Sellado", "Revisar" (hidden), which the buttons' update script shows, and
// "Fallar", whose script fails.
//   varn_verify_testdata --property JOB BATCH DOCUMENT NAME VALUE
// sets the property NAME of the batch's DOCUMENT (from 1) to VALUE and saves the batch.
//   varn_verify_testdata --jobparam JOB NAME VALUE
// sets the job parameter NAME of JOB to VALUE.
//   varn_verify_testdata --tree JOB BATCH
// prints the batch's saved tree as the core reads it: one line per document, its pages' image
// file names separated by blanks, each followed by "!" when it is marked to be ignored.

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmv_user.h>

#include "XdbLinksFixture.h"
#include "areas_testdata.h"
#include "canvas_testdata.h"
#include "finishing_testdata.h"
#include "itag_testdata.h"
#include "masterkey_testdata.h"
#include "processed_testdata.h"
#include "xgrid_testdata.h"

#include <TestClient.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kJob = "Facturas";
constexpr const char* kTypeName = "Factura";
constexpr int kDocuments = 3;
constexpr int kPages = 2;

struct ReadAmount {
  const char* value;
  int confidence;
};
// The amount read from the first page of documents 1 and 2.
constexpr ReadAmount kReadAmounts[] = {{"120.50", 95}, {"75.00", 30}};

bool Fail(const std::string& what) {
  std::cerr << what << std::endl;
  return false;
}

bool EnsureJob(varn_client& client, C_Varnex_Job& job) {
  if (job.Load(kJob, "", 0, 0)) return true;
  job.basedir = kJob;
  job.Name = kJob;
  job.Description = "Facturas de proveedores";
  job.AddUserField("Referencia", varn_user_field_info::type_text);
  job.AddUserField("Fecha", varn_user_field_info::type_date)->set_property("required", "1");
  job.AddUserField("Importe", varn_user_field_info::type_amount);
  job.flow_stages = {"input", "process", "index", "export"};
  if (!job.Save(0)) return Fail("job: cannot save");
  C_Varnex_Shared_Type type(client);
  type.name = kTypeName;
  type.description = "Factura de proveedor";
  for (const char* field : {"Referencia", "Fecha", "Importe"}) type.AddField(field);
  if (!type.Save(job)) return Fail("document type: cannot save");
  return true;
}

std::string TypeId(varn_client& client, const C_Varnex_Job& job) {
  qmk_recordset rs(client);
  rs.add_param_id("j", job.GetGuid());
  rs.add_param("n", kTypeName);
  if (!rs.do_select("SELECT id_type FROM qmv_jobtypes WHERE id_job = :j AND name = :n")) return {};
  return rs.is_eof() ? std::string() : rs.get_val_string("id_type");
}

bool EnsureUser(varn_client& client, const C_Varnex_Job& job, const std::string& name, const std::string& password,
                const std::string& type) {
  qmv_user user(client);
  if (!user.load_user("", name, "") && !user.create_user(name, name + "@example.test", name, password, type, 1))
    return Fail("user: cannot create " + name);
  if (!user.load_user("", name, "")) return Fail("user: cannot load " + name);
  qmk_recordset rs(client);
  rs.add_param_id("j", job.GetGuid());
  rs.add_param_id("u", user.id());
  if (!rs.do_select("SELECT role FROM qmv_job_user_roles WHERE job_id = :j AND usr_id = :u")) return Fail("roles");
  if (!rs.is_eof()) return true;
  rs.close();
  rs.add_param_id("j", job.GetGuid());
  rs.add_param_id("u", user.id());
  return rs.do_execute("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:j, :u, 'operator')") == 1 ||
         Fail("user: cannot grant the job");
}

// A white page with its document and page number in large black letters.
std::string MakePage(const std::filesystem::path& folder, int document, int page) {
  cv::Mat image(560, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  const std::string text = "D" + std::to_string(document) + " P" + std::to_string(page);
  cv::putText(image, text, cv::Point(40, 300), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(0, 0, 0), 6, cv::LINE_AA);
  cv::rectangle(image, cv::Rect(10, 10, 380, 540), cv::Scalar(0, 0, 0), 2);
  std::filesystem::create_directories(folder);
  const std::string path =
      (folder / ("page_" + std::to_string(document) + "_" + std::to_string(page) + ".png")).string();
  cv::imwrite(path, image);
  return path;
}

// The value as a zone of the document's first page gave it.
void StoreReadAmount(C_Varnex_Batch& batch, varn_item* document, const ReadAmount& read) {
  batch.SetFieldValue_FromOCR(document, "Importe", read.value, 1, cv::Rect(40, 200, 320, 120), nullptr, 1, 1, 0);
  document->set_FieldValue("FIELD_OCR_CONF_Importe", std::to_string(read.confidence), 0);
}

bool EnsureBatch(varn_client& client, C_Varnex_Job& job, const std::string& batch_name) {
  const std::string type_id = TypeId(client, job);
  C_Varnex_Shared_Type type(client);
  if (type_id.empty() || !type.Load(job, type_id)) return Fail("document type: cannot load");
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kJob, batch_name, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "verify_testdata";
  for (int d = 1; d <= kDocuments; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    batch.SetDocumentType(document, &type, 0);
    MarkProcessed(document, type);
    for (int p = 1; p <= kPages; ++p) {
      if (batch.AddElementToJob(0, MakePage(pages, d, p), "") != 1) return Fail("batch: cannot add a page");
    }
    if (d <= static_cast<int>(std::size(kReadAmounts))) StoreReadAmount(batch, document, kReadAmounts[d - 1]);
    batch.EndLastDocument();
  }
  std::filesystem::remove_all(pages);
  if (!batch.Save("")) return Fail("batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("batch: cannot synchronise");
}

constexpr const char* kTemplatesJob = "Plantillas";

// The page's words: `word` alone, inside the zone of the templates' triggers (10-60 mm
// across, 10-20 mm down at 200 dpi), where the trigger finder finds it.
void WriteTriggerWord(varn_item* page, const std::string& word) {
  std::ofstream(page->get_WordsFile(), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
         "<div class='ocr_page' title='bbox 0 0 400 560'><span class='ocrx_word' title='bbox 100 90 300 140; "
         "x_wconf 95'>"
      << word << "</span></div></body></html>\n";
}

bool EnsureTemplatesJob(varn_client& client, C_Varnex_Job& job) {
  if (job.Load(kTemplatesJob, "", 0, 0)) return true;
  job.basedir = kTemplatesJob;
  job.Name = kTemplatesJob;
  job.AddUserField("Importe", varn_user_field_info::type_amount);
  job.flow_stages = {"input", "process", "index", "export"};
  return job.Save(0) || Fail("templates job: cannot save");
}

// The job's type of that name, made (status "toconfigure") when missing.
bool EnsureNamedType(varn_client& client, C_Varnex_Job& job, const std::string& name, C_Varnex_Shared_Type& type) {
  qmk_recordset rs(client);
  rs.add_param_id("j", job.GetGuid());
  rs.add_param("n", name);
  if (!rs.do_select("SELECT id_type FROM qmv_jobtypes WHERE id_job = :j AND name = :n")) return Fail("types");
  if (!rs.is_eof()) return type.Load(job, rs.get_val_string("id_type")) || Fail("type: cannot load " + name);
  type.name = name;
  type.AddField("Importe");
  return (type.Save(job) && type.db_SetStatus(job, "toconfigure", "")) || Fail("type: cannot save " + name);
}

// The first type's triggers: found on the last page ("ULTIMA"), never ("NUNCA"), and a global one.
void AddTemplateTriggers(C_Varnex_Job& job, const C_Varnex_Shared_Type& type) {
  if (!job.triggers.empty()) return;
  for (const char* name : {"ULTIMA", "NUNCA"}) {
    C_Varnex_Shared_OCR_Trigger* trigger = job.AddTrigger(name);
    trigger->trigger_doctype_owned = 1;
    trigger->trigger_doctype_guid = type.GetGuid();
    trigger->trigger_textexist = name;
    trigger->trigger_zone = {10, 10, 60, 20};
  }
  job.AddTrigger("GLOBAL")->trigger_zone = {10, 30, 60, 40};
  job.Save(0);
}

bool EnsureTemplatesBatch(varn_client& client, C_Varnex_Job& job, const std::string& batch_name) {
  std::vector<std::string> names;
  if (batch_name == "PL120") {
    for (int t = 1; t <= 120; ++t)
      names.push_back((t < 10 ? "Tipo 00" : t < 100 ? "Tipo 0" : "Tipo ") + std::to_string(t));
  } else {
    names = {"Configurar", "Revisar", "Listo", "N" + std::string(80, 'x')};
  }
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kTemplatesJob, batch_name, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  if (batch_name != "PL120") {
    C_Varnex_Shared_Type unused(client);
    if (!EnsureNamedType(client, job, "Sin uso", unused)) return false;
  }
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "templates_testdata";
  for (size_t d = 0; d < names.size(); ++d) {
    C_Varnex_Shared_Type type(client);
    if (!EnsureNamedType(client, job, names[d], type)) return false;
    if (d == 0 && batch_name != "PL120") AddTemplateTriggers(job, type);
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    batch.SetDocumentType(document, &type, 0);
    MarkProcessed(document, type);
    const int page_count = d == 0 && batch_name != "PL120" ? 3 : 1;
    for (int p = 1; p <= page_count; ++p)
      if (batch.AddElementToJob(0, MakePage(pages, static_cast<int>(d) + 1, p), "") != 1)
        return Fail("batch: cannot add a page");
    if (page_count == 3) WriteTriggerWord(document->get_item(2), "ULTIMA");
    batch.EndLastDocument();
  }
  std::filesystem::remove_all(pages);
  if (!batch.Save("")) return Fail("batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("batch: cannot synchronise");
}

int TemplatesData(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 4) {
    std::cerr << "usage: varn_verify_testdata --templates USER PASSWORD [USER_TYPE [BATCH]]" << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_verify_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  const std::string batch_name = args.size() > 3 ? args[3] : "PL001";
  if (!EnsureTemplatesJob(client, job) ||
      !EnsureUser(client, job, args[0], args[1], args.size() > 2 ? args[2] : "editor") ||
      !EnsureTemplatesBatch(client, job, batch_name))
    return 1;
  std::cout << kTemplatesJob << "\\" << batch_name << std::endl;
  return 0;
}

std::vector<std::string> SplitStates(const std::string& text) {
  std::vector<std::string> states;
  std::string state;
  for (char c : text + ",") {
    if (c != ',') {
      state += c;
    } else if (!state.empty()) {
      states.push_back(state);
      state.clear();
    }
  }
  return states;
}

int FinishingData(const std::vector<std::string>& args) {
  if (args.size() < 4 || args.size() > 6) {
    std::cerr << "usage: varn_verify_testdata --finishing USER PASSWORD BATCH STATES [APPROVAL [REFUSE_ERRORS]]"
              << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_verify_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  const bool approval = args.size() > 4 && args[4] == "1";
  const bool refuse = args.size() > 5 && args[5] == "1";
  if (!EnsureFinishingJob(client, job, approval, refuse) || !EnsureUser(client, job, args[0], args[1], "operator") ||
      !EnsureFinishingBatch(client, job, args[2], SplitStates(args[3])))
    return 1;
  std::cout << kFinishingJob << "\\" << args[2] << std::endl;
  return 0;
}

// A fixture job with its batch for a user (an operator unless a type is given): the job and
// batch keys printed on success.
int FixtureData(const std::vector<std::string>& args, const char* option,
                bool (*ensure_job)(varn_client&, C_Varnex_Job&), bool (*ensure_batch)(varn_client&, C_Varnex_Job&),
                const char* job_key, const char* batch_key) {
  if (args.size() < 2 || args.size() > 3) {
    std::cerr << "usage: varn_verify_testdata " << option << " USER PASSWORD [USER_TYPE]" << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_verify_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  if (!ensure_job(client, job) || !EnsureUser(client, job, args[0], args[1], args.size() > 2 ? args[2] : "operator") ||
      !ensure_batch(client, job))
    return 1;
  std::cout << job_key << "\\" << batch_key << std::endl;
  return 0;
}

int MasterKeyData(const std::vector<std::string>& args) {
  return FixtureData(args, "--masterkeys", EnsureMasterKeyJob, EnsureMasterKeyBatch, kMasterKeyJob, kMasterKeyBatch);
}

// The master-key job with two triggers of "Factura B" looked for on the whole page: "PEDIDO"
// and "NUNCA" (on no page).
bool EnsureTypeTriggersJob(varn_client& client, C_Varnex_Job& job) {
  if (!EnsureMasterKeyJob(client, job)) return false;
  if (job.FindTrigger("PEDIDO", nullptr, nullptr)) return true;
  job.LoadTypesV2();
  for (const auto& type : job.types) {
    if (type->name != "Factura B") continue;
    for (const char* name : {"PEDIDO", "NUNCA"}) {
      C_Varnex_Shared_OCR_Trigger* trigger = job.AddTrigger(name);
      trigger->trigger_doctype_owned = 1;
      trigger->trigger_doctype_guid = type->GetGuid();
      trigger->trigger_textexist = name;
      trigger->trigger_area = kTriggerAreaPage;
      trigger->trigger_zone = {10, 10, 60, 20};
    }
  }
  return job.Save(0) || Fail("type triggers: cannot save the job");
}

// The master-key batch, the first document's page holding the word "PEDIDO".
bool EnsureTypeTriggersBatch(varn_client& client, C_Varnex_Job& job) {
  if (!EnsureMasterKeyBatch(client, job)) return false;
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kMasterKeyJob, kMasterKeyBatch, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  WriteTriggerWord(batch.GetFS().get_item(0)->get_item(0), "PEDIDO");
  return true;
}

int TypeTriggersData(const std::vector<std::string>& args) {
  return FixtureData(args, "--typetriggers", EnsureTypeTriggersJob, EnsureTypeTriggersBatch, kMasterKeyJob,
                     kMasterKeyBatch);
}

bool EnsureLinksJob(varn_client& client, C_Varnex_Job& job) {
  return XdbLinksFixture::Create(client, VARN_XDBPANEL_LIBRARY) && job.Load(XdbLinksFixture::kJob, "", 0, 0);
}

bool LinksBatchMade(varn_client&, C_Varnex_Job&) { return true; }

int LinksData(const std::vector<std::string>& args) {
  return FixtureData(args, "--dblinks", EnsureLinksJob, LinksBatchMade, XdbLinksFixture::kJob, XdbLinksFixture::kBatch);
}

int ItagData(const std::vector<std::string>& args) {
  return FixtureData(args, "--itags", EnsureItagJob, EnsureItagBatch, kItagJob, kItagBatch);
}

int AreasData(const std::vector<std::string>& args) {
  return FixtureData(args, "--areas", EnsureAreasJob, EnsureAreasBatch, kAreasJob, kAreasBatch);
}

int XgridData(const std::vector<std::string>& args) {
  return FixtureData(args, "--xgrid", EnsureXgridJob, EnsureXgridBatch, kXgridJob, kXgridBatch);
}

// The buttons of the first form's job, set once.
bool EnsureUserButtons(C_Varnex_Job& job) {
  if (job.HasUserButtons()) return true;
  job.user_buttons = {
      {"fields.Referencia = 'SELLADO'\nbuttons[1].caption = 'Sellado'", "Sellar", "Sella el documento", "F9",
       "btn-info", true, true},
      {"", "Revisar", "", "", "", false, true},
      {"error('sin sello')", "Fallar", "", "", "btn-danger", true, true},
  };
  job.user_buttons_script = "buttons[2].visible = true";
  return job.Save(0) || Fail("job: cannot save the user buttons");
}

int WithBatch(const std::string& job_key, const std::string& batch_key, int read_only,
              const std::function<int(C_Varnex_Batch&)>& body) {
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_verify_testdata")) return 1;
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(job_key, batch_key, read_only, 0, "")) {
    Fail("batch: " + batch.GetLastErrorText());
    return 1;
  }
  return body(batch);
}

int PropertyData(const std::vector<std::string>& args) {
  if (args.size() != 5) {
    std::cerr << "usage: varn_verify_testdata --property JOB BATCH DOCUMENT NAME VALUE" << std::endl;
    return 2;
  }
  return WithBatch(args[0], args[1], 0, [&](C_Varnex_Batch& batch) {
    varn_item* document = batch.GetFS().get_item(std::stoi(args[2]) - 1);
    if (!document) {
      Fail("no such document");
      return 1;
    }
    document->set_FieldValue(args[3], args[4], 0);
    return batch.Save("") ? 0 : 1;
  });
}

int JobParamData(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::cerr << "usage: varn_verify_testdata --jobparam JOB NAME VALUE" << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_verify_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  if (!job.Load(args[0], "", 0, 0)) {
    Fail("job: cannot load " + args[0]);
    return 1;
  }
  return qmk_job::set_param(client, job.GetGuid(), args[1], args[2]) ? 0 : 1;
}

int TreeData(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr << "usage: varn_verify_testdata --tree JOB BATCH" << std::endl;
    return 2;
  }
  return WithBatch(args[0], args[1], 1, [](C_Varnex_Batch& batch) {
    const varn_fs& tree = batch.GetFS();
    for (int d = 0; d < tree.get_item_count(); ++d) {
      const varn_item* document = tree.get_item(d);
      for (int p = 0; p < document->get_item_count(); ++p) {
        const varn_item* page = document->get_item(p);
        std::cout << (p ? " " : "") << std::filesystem::path(page->get_ImageFile()).filename().string()
                  << (page->get_FieldValue("sysval_flagged") == "1" ? "!" : "");
      }
      std::cout << std::endl;
    }
    return 0;
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool canvas = !args.empty() && args[0] == "--canvas";
  if (canvas) args.erase(args.begin());
  const bool user_buttons = !args.empty() && args[0] == "--userbuttons";
  if (user_buttons) args.erase(args.begin());
  if (!args.empty() && args[0] == "--property") return PropertyData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--tree") return TreeData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--jobparam") return JobParamData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--masterkeys") return MasterKeyData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--typetriggers") return TypeTriggersData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--itags") return ItagData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--dblinks") return LinksData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--areas") return AreasData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--xgrid") return XgridData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--finishing") return FinishingData({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "--templates") return TemplatesData({args.begin() + 1, args.end()});
  if (args.size() < 2 || args.size() > 4) {
    std::cerr << "usage: varn_verify_testdata USER PASSWORD [BATCH [USER_TYPE]]" << std::endl;
    return 2;
  }
  const std::string batch_name = args.size() > 2 ? args[2] : "LOTE001";
  const std::string user_type = args.size() > 3 ? args[3] : "operator";
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_verify_testdata")) return 1;
  C_Varnex_Job job(client, 0);
  if (!EnsureJob(client, job) || !EnsureUser(client, job, args[0], args[1], user_type)) return 1;
  if (user_buttons && !EnsureUserButtons(job)) return 1;
  if (canvas ? !EnsureCanvasBatch(client, job) : !EnsureBatch(client, job, batch_name)) return 1;
  std::cout << kJob << "\\" << (canvas ? kCanvasBatch : batch_name) << std::endl;
  return 0;
}
