/*
 * Derives a batch entry's job key and its per-state document counts from its fields.
 */
#include "qmk_batch_entry.h"

std::string qmk_batch_entry::JobKey() const { return job_name + "@" + job_id; }

int qmk_batch_entry::DocumentsIn(const std::string& state) const {
  auto found = documents_by_state.find(state);
  return found == documents_by_state.end() ? 0 : found->second;
}
