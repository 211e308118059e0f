// The batch operations of the administrative lists: the header-only load and the reset of
// a document's values.
#include "BatchLock.h"
#include "C_Varnex_Batch.h"
#include "files/SafeFolderName.h"
#include "job/C_Varnex_Job.h"
#include "job/varn_user_field_info.h"

int C_Varnex_Batch::LoadHeaderSteps(const std::string& folder, const std::string& job_key,
                                    const std::string& batch_key) {
  // The key is checked even when a folder is given, because it also goes into the lock key and
  // error texts.
  if (!IsSafeFolderName(batch_key)) return Fail(load_bad_key, "The batch key '" + batch_key + "' is not valid");
  if (!ResolveJob(job_key)) return Fail(load_no_job, "The job '" + job_key + "' cannot be loaded");
  // No check-out is taken here, so the batch stays read-only and ResetDocToDefaults returns 0 on
  // it.
  read_only_ = true;
  // With an empty folder and key "B7" the path is the job's batches folder plus "/B7"; a given
  // folder is used as it stands.
  folder_ = BatchFolder(folder.empty() ? job_->GetBatchesDir() + "/" + batch_key : folder);
  lock_key_ = BatchLock::Key(job_->basedir, batch_key);
  if (!folder_.Exists()) return Fail(load_not_found, "The batch " + lock_key_ + " no longer exists");
  folder_.ReadHeader(header_);
  return 1;
}

int C_Varnex_Batch::ResetDocToDefaults(varn_item* document) {
  // The item must be its own parent at level 0, which turns away null and pages.
  if (!document || read_only_ || fs_.find_item_parent(document, 0) != document) return 0;
  for (int i = 0; i < job_->GetUserFieldCount(); ++i) {
    const varn_user_field_info* field = job_->GetUserField(i);
    if (!field) continue;
    const std::string& name = field->GetName();
    document->set_FieldValue(name, field->GetDefaultValue(), 0);
    ResetFieldStatus(document, name);
    // For a field "Total" this drops "sysval_Total", "sysval_txt_Total" and "sysval_lk_err_Total",
    // so no old check result stays beside the default value.
    for (const std::string& mark : {"sysval_" + name, "sysval_txt_" + name, "sysval_lk_err_" + name})
      document->delete_Field(mark);
  }
  edited_ = 1;
  return 1;
}
