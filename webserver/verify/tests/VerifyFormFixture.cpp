/*
 * Writes the job and the three-document batch that the form tests work on. Create is the entry
 * point and handles the job first, because the batch is loaded under it. Data that already exists
 * is reused, which lets the server start repeatedly on the same storage. A failed save or load
 * prints a line to stderr and comes back as false.
 */
#include "VerifyFormFixture.h"

#include <webserver/verify/varn_inputform.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <iostream>

// A job that loads is accepted as it is, so a change to CreateJob has no effect on storage that
// already holds the job. CreateBatch is called either way and makes its own check for existing
// data.
bool VerifyFormFixture::Create(varn_client& client) {
  C_Varnex_Job existing(client, 0);
  if (!existing.Load(kJob, "", 0, 0) && !CreateJob(client)) return false;
  return CreateBatch(client);
}

// Items are tied to their group by path and not by nesting: the parent path must equal the group's
// own path. Calle, for example, names /factura/direccion as parent, which is the path of
// Direccion. The new field is returned so that the caller can add further properties.
varn_user_field_info* VerifyFormFixture::AddXsdItem(C_Varnex_Job& job, const std::string& name, const std::string& path,
                                                    const std::string& parent, bool group) {
  varn_user_field_info* item = job.AddUserField(name, varn_user_field_info::type_text);
  item->set_property(varn_inputform::kXsdItem, "1");
  item->set_property(varn_inputform::kXsdGroup, group ? "1" : "0");
  item->set_property(varn_inputform::kXsdPath, path);
  item->set_property(varn_inputform::kXsdParentPath, parent);
  return item;
}

bool VerifyFormFixture::CreateJob(varn_client& client) {
  using field = varn_user_field_info;
  C_Varnex_Job job(client, 0);
  job.basedir = kJob;
  job.Name = kJob;
  job.Description = "Formulario de pruebas";
  job.AddUserField("Codigo", field::type_text)->display_name = "Código";
  field* supplier = job.AddUserField("Proveedor", field::type_text);
  supplier->set_property("required", "1");
  // With the supplier Acme this script sets Referencia to REF-Acme, so one edit has to show up in
  // a second field.
  supplier->set_property(varn_inputform::kScriptValueChanged, "fields.Referencia = 'REF-' .. fields.Proveedor");
  job.AddUserField("Referencia", field::type_text)->set_property(varn_inputform::kFastLoad, "true");
  job.AddUserField("Fecha", field::type_date);
  job.AddUserField("Importe", field::type_amount);
  job.AddUserField("Unidades", field::type_integer);
  field* paid = job.AddUserField("Pagada", field::type_checkbox);
  paid->set_property("checked_text", "Si");
  paid->set_property("unchecked_text", "No");
  // The anchors demand exactly four digits: the batch's 1234 passes, 123 and 12345 do not.
  job.AddUserField("Cuenta", field::type_text)->set_property("validation_regexp", "^[0-9]{4}$");
  job.AddUserField("Interno", field::type_text);
  // The heading is itself a field, and members join the group by giving its name, so renaming
  // Detalles means changing Notas and Observaciones too.
  field* heading = job.AddUserField("Detalles", field::type_text);
  heading->set_property(varn_inputform::kWebGroupHeading, "true");
  heading->set_property(varn_inputform::kWebGroupCollapsible, "true");
  field* notes = job.AddUserField("Notas", field::type_text);
  notes->set_property(varn_inputform::kWebGroup, "Detalles");
  // The label contains an ampersand and tags; a form that did not escape it would show the word in
  // italics and lose the tags.
  notes->display_name = "Notas & <i>avisos</i>";
  job.AddUserField("Observaciones", field::type_text)->set_property(varn_inputform::kWebGroup, "Detalles");
  job.AddUserField("Sistema", field::type_text)->set_property("form_item", "0");
  job.AddUserField("Auditoria", field::type_text)->set_property("visible_to", "administrators");
  AddXsdItem(job, "Direccion", "/factura/direccion", "/factura", true)
      ->set_property(varn_inputform::kXsdVisibility, "");
  AddXsdItem(job, "Calle", "/factura/direccion/calle", "/factura/direccion", false);
  field* country = AddXsdItem(job, "Pais", "/factura/direccion/pais", "/factura/direccion", false);
  // Texts and values are parallel lists split at line breaks: España goes with ES and Francia with
  // FR. The break at the end of the values leaves an empty third entry for Otro, and without it
  // the lists would differ in length.
  country->set_property(varn_inputform::kXsdEnumTexts, "España\nFrancia\nOtro");
  country->set_property(varn_inputform::kXsdEnumValues, "ES\nFR\n");
  field* province = AddXsdItem(job, "Provincia", "/factura/direccion/provincia", "/factura/direccion", false);
  province->set_property(varn_inputform::kXsdVisibility, "visible_when");
  // The condition compares with the displayed text España, not with the value ES. The batch stores
  // España in Pais, so the condition holds from the start.
  province->set_property(varn_inputform::kXsdCondition, "Pais=España");
  AddXsdItem(job, "Envio", "/factura/envio", "/factura", true)
      ->set_property(varn_inputform::kXsdVisibility, "visible_bydoctype");
  AddXsdItem(job, "Transportista", "/factura/envio/transportista", "/factura/envio", false);
  job.masterkey_fields = {"Codigo"};
  job.masterkeys_title = "Proveedor";
  // Acts on two fields that have no other special setting, so if Interno shows or Unidades can be
  // edited, the load script did not take effect.
  job.doc_load_script = "host.aut_field_show('Interno', false) host.aut_field_enable('Unidades', false)";
  job.flow_stages = {"input", "index", "export"};
  if (job.Save(0)) return true;
  std::cerr << "fixture: the job could not be saved\n";
  return false;
}

// The text is both drawn on the page and used as the file name, so each page needs its own text or
// it overwrites an earlier image.
std::string VerifyFormFixture::WritePageImage(varn_client& client, const std::string& text) {
  // The matrix takes rows before columns, so the page is 400 wide and 300 high.
  cv::Mat image(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, text, cv::Point(40, 160), cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(0, 0, 0), 4);
  const std::filesystem::path folder = std::filesystem::path(client.folders().temp_folder) / "verify-form";
  // imwrite does not create missing folders, so the folder has to exist first; the call does no
  // harm when it already does.
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (text + ".png")).string();
  cv::imwrite(path, image);
  return path;
}

bool VerifyFormFixture::CreateBatch(varn_client& client) {
  // A locked batch is taken as existing and in use, so Create succeeds without touching it.
  if (C_Varnex_Batch::IsLockedFS(client, kJob, kBatch)) return true;
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(kJob, kBatch, 0, 0, "created")) {
    std::cerr << "fixture: " << batch.GetLastErrorText() << "\n";
    return false;
  }
  // Without this return every start would add three more documents and another document type.
  if (batch.GetFS().get_item_count() > 0) return true;
  C_Varnex_Shared_Type type(client);
  type.name = "Factura";
  // The type is saved before the loop because each document stores its identifier.
  if (!type.Save(*batch.GetJob())) {
    std::cerr << "fixture: the document type could not be saved\n";
    return false;
  }
  // The third document has no master key yet.
  const char* suppliers[] = {"Acme", "Globex", "Umbrella"};
  // The first two documents share the key AB1 although their suppliers differ, Acme and Globex.
  const char* keys[] = {"AB1", "AB1", ""};
  for (int d = 0; d < 3; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    // The call names no document, so the page belongs to the one just started; StartNewDoc has to
    // come first in each round.
    batch.AddElementToJob(0, WritePageImage(client, "DOC" + std::to_string(d + 1)), "");
    batch.SetUserFieldValue(document, "Codigo", keys[d]);
    batch.SetUserFieldValue(document, "Pais", "España");
    document->set_FieldValue("shared_type_id", type.GetGuid(), 0);
    // The ampersand is stored as an entity, so the text reads F&G-2024 once decoded. Only the
    // first document has such a value for Referencia, the field marked for fast load.
    if (d == 0) document->set_FieldValue("sys_fastload_Referencia", "F&amp;G-2024", 0);
    batch.SetUserFieldValue(document, "Proveedor", suppliers[d]);
    batch.SetUserFieldValue(document, "Importe", "12.50");
    batch.SetUserFieldValue(document, "Cuenta", "1234");
    document->set_FieldValue("FIELD_STATUS_Proveedor", "OCR", 0);
    document->set_FieldValue("FIELD_OCR_CONF_Proveedor", "90", 0);
    // Validation comes last in the round so that it sees the values set above.
    batch.Validate_Item(document, "", 0, 0, 0);
  }
  // The database is synchronised only after a successful save; a failure of either step ends in
  // the same message.
  if (batch.Save("") && batch.db_sync_batch()) return true;
  std::cerr << "fixture: the batch could not be saved\n";
  return false;
}
