#pragma once
// The states of a batch (status column of qmv_batches_status) and of a document (item
// property "doc_status"), as stored.

#include <string>
#include <vector>

// "created", "increation", "pre_class", "post_class", "in_process", "parked", "processed",
// "processing_error", "reprocess", "reprocess_delay", "ready_to_approval", "ready_to_export", "exported",
// "export_error_status", and "unknow" (a batch found on disk without a status row).
const std::vector<std::string>& BatchStates();
bool IsBatchState(const std::string& state);
// A closed batch can only be opened read-only.
bool IsClosedBatchState(const std::string& state);

// "manual_index", "toconfigure", "toreview", "toreprocess", "toprocess", "user_indexed",
// "system_indexed", "topreclass", "topostclass", "exported", "processed".
const std::vector<std::string>& DocumentStates();
// "user_indexed" and "system_indexed".
bool IsIndexedDocumentState(const std::string& state);
