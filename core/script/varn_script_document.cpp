/*
 * Answers a script's reads with optionals, so that an absent field or property differs from one
 * holding empty text; writes go on at once to the batch or the item.
 */
#include "varn_script_document.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "job/C_Varnex_Job.h"

std::optional<std::string> varn_script_document::GetFieldValue(const std::string& name) const {
  C_Varnex_Job* job = batch_.GetJob();
  // A batch with no job, or a name the job does not define, gives nullopt before the batch is
  // asked for a value.
  if (!job || !job->GetUserField(name)) return std::nullopt;
  std::string value;
  batch_.GetUserFieldValue(&document_, name, value, "");
  return value;
}

void varn_script_document::SetFieldValue(const std::string& name, const std::string& value) {
  batch_.SetUserFieldValue(&document_, name, value, 0, 0);
}

std::optional<std::string> varn_script_document::GetProperty(const std::string& name) const {
  const auto found = document_.fields.find(name);
  if (found == document_.fields.end()) return std::nullopt;
  return found->second;
}

void varn_script_document::SetProperty(const std::string& name, const std::string& value) {
  document_.set_FieldValue(name, value, 0);
}
