/*
 * Builds the batch for the dialogs in the order its parts depend on each other: the job, the batch
 * loaded under that job, the document type with its sample page, and then the documents, which
 * refer to the type by its GUID. Each step is checked, and Create returns 0 at the first failure
 * without removing what was already written. The documents' values are set before each one is
 * validated, and the batch is saved and synchronised with the database once, at the end.
 */
#include "VerifyDialogsFixture.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace {

struct DocumentValues {
  const char* fecha;
  const char* importe;
  const char* proveedor;
  const char* interno;
};

// The amounts use a decimal comma; "doce" in the third row is a word instead of a number, which
// makes that document fail on "Importe".
constexpr DocumentValues kDocuments[] = {
    {"01/12/2026", "120,50", "Acme Tools", "alpha"},
    {"02/12/2026", "80,00", "Borealis", "beta"},
    {"03/12/2026", "doce", "Cobalto Zeta", "gamma"},
    {"04/12/2026", "15,25", "Acme Zeta", "delta"},
};

std::string WritePage(const std::string& folder, int number) {
  cv::Mat image(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, "P" + std::to_string(number), cv::Point(60, 180), cv::FONT_HERSHEY_SIMPLEX, 3.0,
              cv::Scalar(0, 0, 0), 6, cv::LINE_AA);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/page" + std::to_string(number) + ".png";
  // An empty path stands for an image that could not be written.
  return cv::imwrite(path, image) ? path : std::string();
}

// The type's sample page (light grey, 400 x 300 px at 200 dpi) and two fields, only
// "Importe" with a capture zone (page pixels 100,50 to 300,100).
int AddSamplePage(C_Varnex_Shared_Type& type, C_Varnex_Job& job) {
  // imwrite does not create folders, so the directory must exist before the sample page is
  // written.
  std::filesystem::create_directories(job.GetDocTypesDir());
  cv::Mat image(300, 400, CV_8UC3, cv::Scalar(230, 230, 230));
  if (!cv::imwrite(job.GetDocTypesDir() + "/" + varn_canonical_id(type.GetGuid()) + ".png", image)) return 0;
  // An inch is 25.4 mm, so at 200 dpi a pixel is 0.127 mm. The zone from 100,50 to 300,100 pixels
  // becomes 12.7,6.35 to 38.1,12.7 mm.
  constexpr float kMmPerPixel = 25.4f / 200;
  C_Varnex_Shared_Type_DataField* zone = type.AddField("Importe");
  zone->has_zone = 1;
  zone->left = 100 * kMmPerPixel, zone->top = 50 * kMmPerPixel;
  zone->right = 300 * kMmPerPixel, zone->bottom = 100 * kMmPerPixel;
  type.AddField("Fecha");
  type.description = "Factura de proveedor";
  return type.Save(job);
}

int CreateJob(varn_client& client) {
  C_Varnex_Job job(client, 0);
  job.basedir = VerifyDialogsFixture::kJob;
  job.Name = VerifyDialogsFixture::kJob;
  job.AddUserField("Fecha", varn_user_field_info::type_date);
  job.AddUserField("Importe", varn_user_field_info::type_amount)->description = "Importe total de la factura";
  job.AddUserField("Proveedor", varn_user_field_info::type_text);
  job.AddUserField("Interno", varn_user_field_info::type_text)->set_property("visible_to", "administrators");
  job.flow_stages = {"input", "index", "export"};
  return job.Save(0);
}

}  // namespace

int VerifyDialogsFixture::Create(varn_client& client, const std::string& image_folder) {
  if (!CreateJob(client)) return 0;
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(kJob, kBatch, 0, 0, "created")) return 0;
  C_Varnex_Shared_Type type(client);
  type.name = "Factura";
  // The type is saved once on its own and again inside AddSamplePage, which adds the fields, the
  // zone and the description.
  if (!type.Save(*batch.GetJob()) || !AddSamplePage(type, *batch.GetJob())) return 0;
  // Counts pages across the whole batch, so file names do not repeat: the first document gets
  // page1 and page2, the fourth page7 and page8.
  int page = 0;
  for (const DocumentValues& values : kDocuments) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    document->set_FieldValue("shared_type_id", type.GetGuid(), 0);
    document->set_FieldValue("Fecha", values.fecha, 0);
    document->set_FieldValue("Importe", values.importe, 0);
    document->set_FieldValue("Proveedor", values.proveedor, 0);
    document->set_FieldValue("Interno", values.interno, 0);
    for (int p = 0; p < 2; ++p)
      if (batch.AddElementToJob(0, WritePage(image_folder, ++page), "") != 1) return 0;
    // Runs after the values and pages are in place. The result is not tested, because the third
    // document is expected to fail and must not end the loop.
    batch.Validate_Item(document, "");
  }
  // The database is synchronised only when the save succeeded.
  return batch.Save("") && batch.db_sync_batch();
}
