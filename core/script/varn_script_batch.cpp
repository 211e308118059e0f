/*
 * Lets a script read an open batch by passing its calls on to the batch's own objects, which must
 * outlive this wrapper.
 */
#include "varn_script_batch.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_fs.h"
#include "job/C_Varnex_Job.h"

varn_script_batch::varn_script_batch(C_Varnex_Batch& batch) : batch_(batch) {}

varn_script_batch::~varn_script_batch() = default;

std::string varn_script_batch::GetName() const { return batch_.GetName(); }

std::string varn_script_batch::GetJobName() const { return batch_.GetJobName(); }

int varn_script_batch::GetDocumentCount() const { return batch_.GetFS().get_item_count(); }

ScriptDocument* varn_script_batch::GetDocument(int index) {
  varn_item* document = batch_.GetFS().get_item(index);
  if (!document) return nullptr;
  // Each call adds a wrapper, even for an index asked for before; holding them by unique_ptr keeps
  // earlier returned pointers valid while the vector grows.
  documents_.push_back(std::make_unique<varn_script_document>(batch_, *document));
  return documents_.back().get();
}

std::vector<varn_user_button>* varn_script_batch::GetUserButtons() {
  C_Varnex_Job* job = batch_.GetJob();
  return job ? &job->user_buttons : nullptr;
}
