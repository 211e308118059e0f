/*
 * Builds what the batch tests run on: data folders under one temporary folder, a saved job whose
 * fields cover the checked types, and batches filled with a drawn page image. SetUp has to run
 * first, because CreateBatch loads the job it saved and NewBatchClient copies the folders it set.
 * A failed ASSERT in a helper ends that helper only, not the test that called it.
 */
#include "BatchTestSupport.h"

#include <core/job/varn_user_field_info.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

void BatchTest::SetUp() {
  EngineTest::SetUp();
  client_->folders() = {folder_.Path() + "/jobs", folder_.Path() + "/batches", folder_.Path() + "/temp",
                        folder_.Path() + "/hotfolders"};
  C_Varnex_Job job(*client_, 0);
  job.basedir = kJob;
  job.Name = kJob;
  job.Description = "Facturas de proveedores";
  job.AddUserField("Fecha", varn_user_field_info::type_date)->set_property("required", "1");
  job.AddUserField("Importe", varn_user_field_info::type_amount);
  job.AddUserField("Unidades", varn_user_field_info::type_integer);
  varn_user_field_info* paid = job.AddUserField("Pagada", varn_user_field_info::type_checkbox);
  paid->set_property("checked_text", "Si");
  paid->set_property("unchecked_text", "No");
  // Two capitals and then at least one digit: "AB123" matches, "ab12" does not.
  job.AddUserField("Codigo", varn_user_field_info::type_text)->set_property("validation_regexp", "^[A-Z]{2}[0-9]+$");
  job.masterkey_fields = {"Codigo"};
  job.flow_stages = {"input", "process", "index", "export"};
  ASSERT_TRUE(job.Save(0));
}

std::unique_ptr<varn_client> BatchTest::NewBatchClient() {
  // False skips the version check, which client_ has already run on this database.
  auto client = NewClient(false);
  client->folders() = client_->folders();
  return client;
}

std::string BatchTest::MakePageImage(const std::string& name, const std::string& text, int width, int height) {
  cv::Mat image(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
  // The point is the left end of the text's baseline, so in a 300 pixel high image the letters
  // stand on y = 150.
  cv::putText(image, text, cv::Point(80, height / 2), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0, 0, 0), 8,
              cv::LINE_AA);
  std::string path = (folder_ / "input" / name).string();
  std::filesystem::create_directories(folder_ / "input");
  EXPECT_TRUE(cv::imwrite(path, image)) << path;
  return path;
}

void BatchTest::CreateBatch(const std::string& batch_name, int documents, int pages) {
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, batch_name, 0, 0, "created")) << batch.GetLastErrorText();
  // One image file serves as the source of every page.
  std::string image = MakePageImage("page.png", "PAGE", 400, 300);
  for (int d = 0; d < documents; ++d) {
    varn_item* document = batch.StartNewDoc();
    document->set_FieldValue("doc_status", "manual_index", 0);
    for (int p = 0; p < pages; ++p) ASSERT_EQ(batch.AddElementToJob(0, image, ""), 1);
  }
  ASSERT_TRUE(batch.Save(""));
  ASSERT_TRUE(batch.db_sync_batch());
}

void LoadedJobTest::SetUp() {
  BatchTest::SetUp();
  job_ = std::make_unique<C_Varnex_Job>(*client_, 0);
  ASSERT_TRUE(job_->Load(kJob));
}

void LoadedJobTest::TearDown() {
  // Both were built on the client that the base TearDown destroys, so they go first.
  batch_.reset();
  job_.reset();
  BatchTest::TearDown();
}
