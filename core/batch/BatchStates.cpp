/*
 * Keeps the stored status words of batches and documents in two fixed lists and answers questions
 * about them by exact, case-sensitive comparison. Each list is a function-local static, built on
 * first use and returned by reference, so callers share one copy.
 */
#include "BatchStates.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

const std::vector<std::string>& BatchStates() {
  static const std::vector<std::string> states = {
      "created",   "increation",          "pre_class", "post_class",      "in_process",        "parked",
      "processed", "processing_error",    "reprocess", "reprocess_delay", "ready_to_approval", "ready_to_export",
      "exported",  "export_error_status", "unknow"};
  return states;
}

// An empty or unlisted word gives false; C_Varnex_Batch refuses to create or save a batch under
// such a state.
bool IsBatchState(const std::string& state) { return Contains(BatchStates(), state); }

bool IsClosedBatchState(const std::string& state) { return state == "exported"; }

const std::vector<std::string>& DocumentStates() {
  static const std::vector<std::string> states = {"manual_index", "toconfigure",  "toreview",       "toreprocess",
                                                  "toprocess",    "user_indexed", "system_indexed", "topreclass",
                                                  "topostclass",  "exported",     "processed"};
  return states;
}

bool IsIndexedDocumentState(const std::string& state) { return state == "user_indexed" || state == "system_indexed"; }
