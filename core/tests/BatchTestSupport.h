#pragma once
// A test database plus a data folder for jobs and batches, a job "Facturas" with one field
// of each checked type, and generated page images.

#include "CoreTestDatabase.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/job/C_Varnex_Job.h>

#include <tests/support/TempFolder.h>

#include <memory>
#include <string>

class BatchTest : public EngineTest {
 protected:
  void SetUp() override;

  // A connected client whose jobs and batches live in the test's folder.
  std::unique_ptr<varn_client> NewBatchClient();
  // A white page with `text` drawn large in black, written as `name` (PNG or TIFF by name).
  std::string MakePageImage(const std::string& name, const std::string& text, int width = 1200, int height = 800);
  // Creates the batch with `documents` documents of `pages` pages each, saved and synced.
  void CreateBatch(const std::string& batch, int documents, int pages);

  static constexpr const char* kJob = "Facturas";
  TempFolder folder_;
};

// A BatchTest with the job loaded (`job_`) and a place for an open batch (`batch_`), both
// let go before the database.
class LoadedJobTest : public BatchTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<C_Varnex_Job> job_;
  std::unique_ptr<C_Varnex_Batch> batch_;
};
