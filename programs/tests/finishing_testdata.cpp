/*
 * Prepares a job and batches whose documents stand in chosen states, for tests of closing a batch.
 * EnsureFinishingJob creates the job once but applies its two options on every call, so one job
 * serves differing cases. EnsureFinishingBatch needs that job with its type saved; it adds a
 * one-page document for each requested state, validates it and then sets its status. A batch that
 * already has documents is kept unchanged.
 */
#include "finishing_testdata.h"
#include "processed_testdata.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <iostream>

namespace {

bool Fail(const std::string& what) {
  std::cerr << what << std::endl;
  return false;
}

// A white page of 800 x 1100 pixels (200 dpi) with "REF 4711" in large letters.
std::string DrawPage(const std::filesystem::path& folder, int number) {
  // Rows come first: 1100 high, 800 wide.
  cv::Mat image(1100, 800, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, "REF 4711", cv::Point(80, 400), cv::FONT_HERSHEY_SIMPLEX, 2.5, cv::Scalar(0, 0, 0), 6,
              cv::LINE_AA);
  cv::putText(image, "DOC " + std::to_string(number), cv::Point(80, 700), cv::FONT_HERSHEY_SIMPLEX, 2.0,
              cv::Scalar(0, 0, 0), 4, cv::LINE_AA);
  std::filesystem::create_directories(folder);
  // The number keeps the file names apart, so pages of one batch do not overwrite each other.
  const std::string path = (folder / ("cierre_" + std::to_string(number) + ".png")).string();
  cv::imwrite(path, image);
  return path;
}

bool SaveType(varn_client& client, C_Varnex_Job& job) {
  C_Varnex_Shared_Type type(client);
  type.name = kFinishingJob;
  C_Varnex_Shared_Type_DataField* zone = type.AddField("Referencia");
  zone->has_zone = 1;
  // Around the large text, in millimetres at 200 dpi.
  zone->left = 5.0f;
  // At 200 dpi, 38 mm is pixel 299 and 56 mm is pixel 441, which encloses the text standing on its
  // baseline at 400. The "DOC" line at 700 stays outside.
  zone->top = 38.0f;
  zone->right = 100.0f;
  zone->bottom = 56.0f;
  type.AddField("Fecha");
  return type.Save(job) || Fail("finishing job: cannot save the type");
}

}  // namespace

// Returns true when the job exists with both options as asked.
bool EnsureFinishingJob(varn_client& client, C_Varnex_Job& job, bool approval, bool refuse_errors) {
  if (!job.Load(kFinishingJob, "", 0, 0)) {
    job.basedir = kFinishingJob;
    job.Name = kFinishingJob;
    job.AddUserField("Referencia", varn_user_field_info::type_text);
    job.AddUserField("Fecha", varn_user_field_info::type_date)->set_property("required", "1");
    job.flow_stages = {"input", "process", "index", "export"};
    job.processing_steps = "TYPEDETECT;FIELDREAD";
    // The job is saved before its type, which is stored under it; if the first save fails, the
    // type is not tried.
    if (!job.Save(0) || !SaveType(client, job)) return Fail("finishing job: cannot save");
  }
  job.batch_out_noclose_with_errors = refuse_errors ? 1 : 0;
  if (!job.Save(0)) return Fail("finishing job: cannot save");
  // Stored by the job's id apart from the job itself, so it follows the save.
  return qmk_job::set_param(client, job.GetGuid(), "job_flow_approval", approval ? "1" : "0") ||
         Fail("finishing job: cannot set the approval");
}

// An existing filled batch is returned whatever states are passed, so a test wanting other states
// needs another batch name.
bool EnsureFinishingBatch(varn_client& client, C_Varnex_Job& job, const std::string& batch_name,
                          const std::vector<std::string>& states) {
  job.LoadTypesV2();
  if (job.types.empty()) return Fail("finishing job: no type");
  // A reference into the job's type list, used throughout the loop; the types must not be reloaded
  // meanwhile.
  const C_Varnex_Shared_Type& type = *job.types.front();
  C_Varnex_Batch batch(client, 0, &job);
  if (!batch.Load(kFinishingJob, batch_name, 0, 0, "created")) return Fail("batch: " + batch.GetLastErrorText());
  if (batch.GetFS().get_item_count() > 0) return true;
  const std::filesystem::path pages = std::filesystem::path(client.folders().temp_folder) / "finishing_testdata";
  for (size_t d = 0; d < states.size(); ++d) {
    const std::string& state = states[d];
    varn_item* document = batch.StartNewDoc();
    if (batch.AddElementToJob(0, DrawPage(pages, static_cast<int>(d) + 1), "") != 1)
      return Fail("batch: cannot add a page");
    batch.EndLastDocument();
    batch.SetDocumentType(document, &type, 0);
    // "stale" is the one state whose document is not marked as processed with the type.
    if (state != "stale") MarkProcessed(document, type);
    const bool validated = state == "user_indexed" || state == "error";
    // "Fecha" is required, and only "user_indexed" gets it. An "error" document therefore ends
    // with the same status but an empty required field.
    if (state == "user_indexed") batch.SetUserFieldValue(document, "Fecha", "01/02/2026", 0, 0);
    batch.Validate_Item(document, "", 0, 0, 0);
    // Written after validation, so this value is the one that stands. "error" becomes
    // "user_indexed", "stale" becomes "manual_index", and any other state is stored as given.
    document->set_FieldValue("doc_status", validated ? "user_indexed" : state == "stale" ? "manual_index" : state, 0);
  }
  std::filesystem::remove_all(pages);
  if (!batch.Save("")) return Fail("batch: cannot save: " + batch.GetLastErrorText());
  return batch.db_sync_batch() || Fail("batch: cannot synchronise");
}
