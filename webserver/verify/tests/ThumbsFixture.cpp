/*
 * Builds a job and a small batch of drawn pages for one user, and reads the saved batch back as
 * text. CreateThumbsFixture makes sure of the job first, because the batch is loaded under its
 * name, then fills the batch only when it has no documents. DumpThumbsFixture loads the batch into
 * an object of its own, so its text shows what was saved and not what a screen holds unsaved.
 */
#include "ThumbsFixture.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace {

// A portrait page: a coloured band per document and the label drawn large.
std::string MakePage(const std::string& folder, const std::string& label, const cv::Scalar& band) {
  cv::Mat page(848, 600, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::rectangle(page, cv::Rect(0, 0, 600, 160), band, cv::FILLED);
  cv::putText(page, label, cv::Point(150, 520), cv::FONT_HERSHEY_SIMPLEX, 7.0, cv::Scalar(0, 0, 0), 18, cv::LINE_AA);
  std::string path = folder + "/" + label + ".png";
  cv::imwrite(path, page);
  return path;
}

bool EnsureJob(varn_client& client) {
  // The job's configuration file marks it as made, so later calls and other users share the same
  // job.
  if (std::filesystem::exists(client.folders().jobs_root + "/" + kThumbsFixtureJob + "/job_config.xml")) return true;
  C_Varnex_Job job(client, 0);
  job.basedir = kThumbsFixtureJob;
  job.Name = kThumbsFixtureJob;
  job.AddUserField("Fecha", varn_user_field_info::type_date);
  job.AddUserField("Importe", varn_user_field_info::type_amount);
  return job.Save(0) != 0;
}

}  // namespace

std::string ThumbsFixtureBatch(const std::string& user_name) { return "Lote_" + user_name; }

bool CreateThumbsFixture(varn_client& client, const std::string& batch_name) {
  if (!EnsureJob(client)) return false;
  std::string input = client.folders().temp_folder + "/thumbs-input-" + batch_name;
  std::filesystem::create_directories(input);
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(kThumbsFixtureJob, batch_name, 0, 0, "created")) return false;
  // A batch that already has documents is left alone, so changes saved in earlier runs survive.
  if (batch.GetFS().get_item_count() > 0) return true;
  struct Document {
    const char* letter;
    int pages;
    cv::Scalar band;
  };
  // OpenCV takes the colours in blue, green, red order: A gets a red band, B a green one and C a
  // blue one.
  const Document documents[] = {{"A", 3, {60, 60, 220}}, {"B", 2, {60, 200, 60}}, {"C", 2, {220, 120, 40}}};
  for (const Document& d : documents) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    for (int p = 1; p <= d.pages; ++p) {
      std::string label = d.letter + std::to_string(p);
      if (batch.AddElementToJob(0, MakePage(input, label, d.band), "") != 1) return false;
      // AddElementToJob does not hand back the page, so it is taken as the last item of the
      // document just started.
      varn_item* page = document->get_item(document->get_item_count() - 1);
      page->set_FieldValue(kThumbsLabel, label, 0);
      if (label == "C2") page->set_FieldValue("sysval_flagged", "1", 0);
    }
    // The error is set by hand, without running a validation, and its text contains markup.
    if (std::string(d.letter) == "B") {
      document->val_error = 1;
      document->val_info = "Importe: <b>El importe no es válido</b>";
    }
  }
  batch.EndLastDocument();
  return batch.Save("") && batch.db_sync_batch();
}

std::string DumpThumbsFixture(varn_client& client, const std::string& batch_name) {
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(kThumbsFixtureJob, batch_name, 1, 0, "")) return "load failed: " + batch.GetLastErrorText();
  std::string text;
  varn_fs& fs = batch.GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    // An untouched fixture reads "[A1 A2 A3] [B1 B2] [C1 C2]"; a page without a label shows as
    // "?".
    text += d ? " [" : "[";
    for (int p = 0; p < document->get_item_count(); ++p)
      text += (p ? " " : "") + document->get_item(p)->get_FieldValue(kThumbsLabel, "?");
    text += "]";
  }
  return text;
}
