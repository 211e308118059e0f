/*
 * Covers how a batch is opened, deleted and reset outside normal operator work, with each test
 * running on the engines instantiated at the end. Tests build their own batch and reopen it
 * through C_Varnex_Batch, either with LoadFast for the header or with Load for the documents. The
 * closing, locking and deleting tests use several batch objects in turn, because what one session
 * does must show in what the next may do. Check-outs are tied to a client, so the deletion test
 * needs a second one.
 */
#include "BatchTestSupport.h"

#include <core/batch/qmk_batch.h>
#include <core/job/varn_user_field_info.h>

#include <filesystem>

namespace {

// What the administrative batch lists rely on: the header-only load, the administrative
// load of a closed batch, the deletion under the check-out and the reset of a document.
class BatchAdminTest : public BatchTest {};

TEST_P(BatchAdminTest, LoadFastReadsTheHeaderOnly) {
  CreateBatch("Lote 0001", 3, 1);
  C_Varnex_Batch batch(*client_, 1, nullptr);
  ASSERT_TRUE(batch.LoadFast("", kJob, "Lote 0001")) << batch.GetLastErrorText();
  EXPECT_EQ(batch.GetBatchName(), "Lote 0001");
  EXPECT_EQ(batch.batch_documents(), 3);
  EXPECT_EQ(batch.GetFS().get_item_count(), 0) << "no document tree";
  EXPECT_FALSE(C_Varnex_Batch::IsLockedFS(*client_, kJob, "Lote 0001")) << "not checked out";
  C_Varnex_Batch missing(*client_, 1, nullptr);
  EXPECT_FALSE(missing.LoadFast("", kJob, "Lote 9999"));
  EXPECT_EQ(missing.GetLastLoadError(), C_Varnex_Batch::load_not_found);
  // A name holding a path step is refused like an unknown one and must not be resolved to a
  // folder.
  EXPECT_FALSE(missing.LoadFast("", kJob, "../x"));
}

TEST_P(BatchAdminTest, AnAdministrativeLoadOpensAClosedBatchForWriting) {
  CreateBatch("Lote 0002", 1, 1);
  {
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 0002", 1, 0, ""));
    // "exported" is a closed state. It is set from an inner scope, so the object that was loaded
    // first is gone before the two loads below compare their outcome.
    ASSERT_TRUE(qmk_batch::set_status(*client_, batch.GetJob()->GetGuid(), batch.GetGuid(), "Lote 0002", "exported", "",
                                      "", ""));
  }
  C_Varnex_Batch workspace(*client_, 0, nullptr);
  EXPECT_FALSE(workspace.Load(kJob, "Lote 0002", 0, 0, ""));
  EXPECT_EQ(workspace.GetLastLoadError(), C_Varnex_Batch::load_closed);
  C_Varnex_Batch list(*client_, 0, nullptr);
  // Differs from the refused load above only in the fourth argument, which lets a closed batch be
  // opened and saved.
  ASSERT_TRUE(list.Load(kJob, "Lote 0002", 0, 1, "")) << list.GetLastErrorText();
  EXPECT_TRUE(list.Save("processed"));
}

TEST_P(BatchAdminTest, DeletionTakesTheCheckOutFirst) {
  CreateBatch("Lote 0003", 1, 1);
  auto holder_client = NewBatchClient();
  C_Varnex_Batch holder(*holder_client, 0, nullptr);
  ASSERT_TRUE(holder.Load(kJob, "Lote 0003", 0, 0, ""));
  C_Varnex_Batch victim(*client_, 1, nullptr);
  ASSERT_TRUE(victim.LoadFast("", kJob, "Lote 0003"));
  // Copied before the deletion, so the disk can still be checked once the batch is gone.
  const std::string folder = victim.GetFolder();
  EXPECT_FALSE(victim.Delete()) << "held by another session";
  EXPECT_TRUE(std::filesystem::exists(folder));
  // Ends the check-out that blocked the first Delete; a freshly loaded object then succeeds.
  holder.CheckIn();
  C_Varnex_Batch again(*client_, 1, nullptr);
  ASSERT_TRUE(again.LoadFast("", kJob, "Lote 0003"));
  EXPECT_TRUE(again.Delete());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_P(BatchAdminTest, ResetGivesEveryFieldItsDefault) {
  {
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob, "", 0, 0));
    // Saved before the batch is created and loaded, so that the job read with the batch has the
    // default. Importe gets none here, which is why it is expected to end up empty.
    job.GetUserField("Codigo")->set_property("default_value", "AA1");
    job.SetEdited(1);
    ASSERT_TRUE(job.Save(0));
  }
  CreateBatch("Lote 0004", 1, 1);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote 0004", 0, 1, ""));
  varn_item* document = batch.GetFS().get_item(0);
  document->set_FieldValue("Codigo", "ZZ9", 0);
  document->set_FieldValue("Importe", "12,50", 0);
  document->set_FieldValue("FIELD_STATUS_Importe", "OCR", 0);
  // The status and sysval companions of a field must be cleared with it, or the reset field would
  // keep traces of its old reading.
  document->set_FieldValue("sysval_Importe", "0", 0);
  ASSERT_TRUE(batch.ResetDocToDefaults(document));
  EXPECT_EQ(document->get_FieldValue("Codigo"), "AA1");
  EXPECT_EQ(document->get_FieldValue("Importe"), "");
  EXPECT_EQ(document->get_FieldValue("FIELD_STATUS_Importe"), "");
  EXPECT_EQ(document->get_FieldValue("sysval_Importe"), "");
  EXPECT_FALSE(batch.ResetDocToDefaults(nullptr));
}

CORE_INSTANTIATE_ENGINES(BatchAdminTest);

}  // namespace
