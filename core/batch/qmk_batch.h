#pragma once
// The batch rows of qmv_batches_status: status, owner and the four status counters
// (documents, images, documents with errors, documents to configure).

#include <string>

class varn_client;
class C_Varnex_Batch;

class qmk_batch {
 public:
  // Writes the row's status (creating the row when missing); unknown states are refused.
  static int set_status(varn_client& client, const std::string& job_id, const std::string& batch_id,
                        const std::string& batch_name, const std::string& status, const std::string& user_id,
                        const std::string& entity_id, const std::string& date = "");
  // Nonzero when the batch has a row; its status in `status`.
  static int get_status(varn_client& client, const std::string& batch_id, std::string& status, void* unused = nullptr);
  static int update_status_values(varn_client& client, const std::string& job_id, const std::string& batch_id,
                                  const std::string& batch_name, const std::string& user_id, int documents, int images,
                                  int errors, int toconfig);
  // Removes the batch's rows (batch, documents, check-out), even when its folder is gone.
  static int remove_batch(varn_client& client, const std::string& batch_id, const std::string& user_id);

  // The whole row of an open batch, as db_sync_batch writes it (throws on failure).
  static void write_row(varn_client& client, C_Varnex_Batch& batch, long long generation);
};
