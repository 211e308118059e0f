/*
 * Builds a job whose types are linked to master keys, and a batch whose documents cover different
 * ways of having a key and a type. The drawings tie the two together: a shape number picks the
 * block on a page, so a document with its type's shape gets the very picture kept as that type's
 * sample. The job must exist before the batch, which looks its types up by name. Both entry points
 * leave data they find in place.
 */
#include "masterkey_testdata.h"
#include "processed_testdata.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_event_track.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/mkv_validate.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <iostream>
#include <string>

namespace {

bool Fail(const std::string& what) {
  std::cerr << what << std::endl;
  return false;
}

// The shape is an index into the blocks of DrawPage, and each type has its own, so no two sample
// pages are alike.
struct TypeSpec {
  const char* name;
  int shape;  // which drawing its sample page has
};
constexpr TypeSpec kTypes[] = {{"Factura A", 0}, {"Factura B", 1}, {"Albaran", 2}};
// Index of the fourth block, which no entry of kTypes uses; a new type must not take it, or the
// pages meant to match nothing would match that type.
constexpr int kUnlikeAnyType = 3;

// A page: a frame and one large block whose place depends on `shape`.
std::string DrawPage(const std::filesystem::path& folder, int shape) {
  cv::Mat image(560, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::rectangle(image, cv::Rect(10, 10, 380, 540), cv::Scalar(0, 0, 0), 2);
  // Given as x, y, width and height: a band at the top, one at the bottom, the left half and the
  // right half. shape must lie between 0 and 3.
  const cv::Rect blocks[] = {{20, 20, 360, 180}, {20, 360, 360, 180}, {20, 20, 170, 520}, {210, 20, 170, 520}};
  cv::rectangle(image, blocks[shape], cv::Scalar(0, 0, 0), cv::FILLED);
  std::filesystem::create_directories(folder);
  // Named by shape, so pages of the same shape share one file: documents 1 and 2 both write
  // shape_0.png with the same content.
  const std::string path = (folder / ("shape_" + std::to_string(shape) + ".png")).string();
  cv::imwrite(path, image);
  return path;
}

// Reloads the types first, so that those saved through separate objects are found; an unknown name
// gives an empty id.
std::string TypeIdByName(C_Varnex_Job& job, const std::string& name) {
  job.LoadTypesV2();
  for (const auto& type : job.types)
    if (type->name == name) return varn_canonical_id(type->GetGuid());
  return "";
}

}  // namespace

bool EnsureMasterKeyJob(varn_client& client, C_Varnex_Job& job) {
  if (job.Load(kMasterKeyJob, "", 0, 0)) return true;
  job.basedir = kMasterKeyJob;
  job.Name = kMasterKeyJob;
  job.AddUserField("Proveedor", varn_user_field_info::type_text);
  job.AddUserField("Referencia", varn_user_field_info::type_text);
  varn_user_field_info* amount = job.AddUserField("Importe", varn_user_field_info::type_amount);
  amount->set_property("validation_source", "MKV_PREVIOUS_VALUES");
  amount->set_property("default_value", "0,00");
  job.masterkey_fields = {"Proveedor"};
  job.masterkeys_title = "Proveedor";
  job.flow_stages = {"input", "process", "index", "export"};
  if (!job.Save(0)) return Fail("master-key job: cannot save");
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "masterkey_testdata";
  for (const TypeSpec& spec : kTypes) {
    C_Varnex_Shared_Type type(client);
    type.name = spec.name;
    if (!type.Save(job)) return Fail("master-key job: cannot save a type");
    // The sample page is named after the type's canonical guid, so the type is saved first.
    // copy_file does not create the target folder, and this overload throws on failure instead of
    // returning an error.
    std::filesystem::copy_file(DrawPage(pages, spec.shape),
                               job.GetDocTypesDir() + "/" + varn_canonical_id(type.GetGuid()) + ".png",
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::string a = TypeIdByName(job, "Factura A"), b = TypeIdByName(job, "Factura B"),
                    albaran = TypeIdByName(job, "Albaran");
  // Links are stored by type id, so this follows the loop that saves the types. "P1" gets two
  // types with different use counts, 3 and 1.
  if (!job.type_detection_filter_add(a, "P1", 3) || !job.type_detection_filter_add(b, "P1", 1) ||
      !job.type_detection_filter_add(albaran, "P2", 2))
    return Fail("master-key job: cannot link the types");
  for (const char* mask : {"#.##0,00", "0000"})
    if (!mkv_validate::save_fld_mask(client, "P1", "Importe", mask)) return Fail("master-key job: cannot save a mask");
  return true;
}

bool EnsureMasterKeyBatch(varn_client& client, C_Varnex_Job& job) {
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kMasterKeyJob, kMasterKeyBatch, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  // The same folder as in EnsureMasterKeyJob, so the remove_all below also clears sample pages
  // left there.
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "masterkey_testdata";
  // An empty string means that the step is skipped. "0" is not empty, so the third document does
  // get a sys_forcedtype, and the fourth gets none.
  struct DocumentSpec {
    const char* key;
    const char* type;
    const char* forced;
    int shape;
  } documents[] = {{"P1", "Factura A", "3", 0},
                   {"P1", "Factura A", "7", 0},
                   {"P2", "Albaran", "0", kUnlikeAnyType},
                   {"", "", "", kUnlikeAnyType}};
  for (const DocumentSpec& spec : documents) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    if (*spec.key) document->set_FieldValue("Proveedor", spec.key, 0);
    C_Varnex_Shared_Type type(client);
    // With no type name the && stops before any lookup, so an untyped document does not count as a
    // failure.
    if (*spec.type && (!type.Load(job, TypeIdByName(job, spec.type)) || !batch.SetDocumentType(document, &type, 0)))
      return Fail("batch: cannot type a document");
    if (*spec.type) MarkProcessed(document, type);
    if (*spec.forced) document->set_FieldValue("sys_forcedtype", spec.forced, 0);
    // Compared as std::string, since == on two char pointers would compare addresses. The document
    // keeps "Factura A" as its type while the trigger's source is "Factura B".
    if (std::string(spec.forced) == "3")
      document->set_FieldValue("sys_forcedtype_trigger_srcid", TypeIdByName(job, "Factura B"), 0);
    if (batch.AddElementToJob(0, DrawPage(pages, spec.shape), "") != 1) return Fail("batch: cannot add a page");
    batch.EndLastDocument();
  }
  std::filesystem::remove_all(pages);
  if (!batch.Save("")) return Fail("batch: cannot save: " + batch.GetLastErrorText());
  // The first document failed, the second failed and then passed, the third passed.
  struct Validation {
    // Counts from zero, unlike the numbering of the documents in the header.
    int document;
    const char* key;
    const char* passed;
  };
  // The order is the history: document 1 gets "0" and then "1", so its pass follows its failure.
  // The first element spells out Validation because the list's element type is deduced from it.
  for (const Validation& v : {Validation{0, "P1", "0"}, {1, "P1", "0"}, {1, "P1", "1"}, {2, "P2", "1"}}) {
    const std::string guid = batch.GetFS().get_item(v.document)->get_guid();
    if (!varn_event_track::add_event(
            client, {v.key, varn_event_track::kDocValidation, v.passed, guid, kMasterKeyJob, kMasterKeyBatch}))
      return Fail("batch: cannot write the validation events");
  }
  return batch.db_sync_batch() || Fail("batch: cannot synchronise");
}
