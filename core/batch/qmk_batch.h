#pragma once
// The batch rows of qmv_batches_status: status, owner and the four status counters
// (documents, images, documents with errors, documents to configure).

#include "qmk_batch_entry.h"

#include <string>
#include <vector>

class varn_client;
class qmv_user;
class C_Varnex_Batch;

class qmk_batch {
 public:
  // Writes the row's status (creating the row when missing); unknown states are refused.
  static int set_status(varn_client& client, const std::string& job_id, const std::string& batch_id,
                        const std::string& batch_name, const std::string& status, const std::string& user_id,
                        const std::string& entity_id, const std::string& date = "");
  // The batch's owner (id_owner): the user whose hot folder or upload it came from. Nonzero
  // when the batch has a row.
  static int set_batch_owner(varn_client& client, const std::string& user_id, const std::string& batch_id);
  // The owner a mail import gives the batch (imap_owner): a user's id, or in the demo mode a
  // sender's address. Nonzero when the batch has a row.
  static int set_imap_owner(varn_client& client, const std::string& batch_id, const std::string& owner);
  // Nonzero when the batch has a row; its status in `status`.
  static int get_status(varn_client& client, const std::string& batch_id, std::string& status, void* unused = nullptr);
  static int update_status_values(varn_client& client, const std::string& job_id, const std::string& batch_id,
                                  const std::string& batch_name, const std::string& user_id, int documents, int images,
                                  int errors, int toconfig);
  // The batch row's entity (empty: none) and editor. Nonzero when the batch has a row.
  static int set_entity(varn_client& client, const std::string& user_id, const std::string& batch_id,
                        const std::string& entity_id);
  // The row's editor (id_usr), owner (id_owner) and mail owner (imap_owner). Nonzero when found.
  static int get_batch_info(varn_client& client, const std::string& batch_id, std::string& editor_id,
                            std::string& owner_id, std::string& imap_owner);
  // Removes the batch's rows (batch, documents, check-out), even when its folder is gone.
  static int remove_batch(varn_client& client, const std::string& batch_id, const std::string& user_id);

  // Batch lists (0 when the database fails). Waiting for processing: "created", "reprocess"
  // and "reprocess_delay"; every user sees them all.
  static int get_for_process_batch_list(varn_client& client, qmv_user& user, std::vector<qmk_batch_entry>& list);
  static int get_ready_to_export_batch_list(varn_client& client, qmv_user& user, std::vector<qmk_batch_entry>& list);
  // The job's batches due for archiving: none unless "job_flow_deleteoldbatches" is "1";
  // those in the state of "job_flow_deleteoldbatchesstate" ("any", a state, or two states
  // joined by "/") whose status changed more than "job_flow_deleteoldbatchesdays" days ago.
  static int get_to_archive_batch_list(varn_client& client, const std::string& job_id,
                                       std::vector<qmk_batch_entry>& list);

  // Claims the batch for one server: "toprocess" moves a batch waiting for processing to
  // "in_process", "toexport" marks a "ready_to_export" batch as taken. One conditional
  // UPDATE, so of two servers exactly one gets it; nonzero for that one.
  static int lock_batch_for_processing(varn_client& client, const std::string& batch_id, const std::string& kind);
  // At the start of a server: gives back the claims that its earlier runs on this host left
  // (a killed server), never those of another host, another program or a live run. A batch
  // taken for processing returns to the state it was listed in. How many were released.
  static int release_leftover_claims(varn_client& client);
  // Gives back this client's claim on the batch without a result (a stopped run, a failed
  // save): the batch is listed again as before. Nonzero when there was such a claim.
  static int release_claim(varn_client& client, const std::string& batch_id);
  // The end of a processing run: "processed" with the batch's four counters.
  static int set_processed_status(varn_client& client, const std::string& batch_id, int documents, int images,
                                  int errors, int toconfig);
  // Back to the processing list: "reprocess_delay" with `delayed` nonzero (the delay counts
  // from now), else "reprocess".
  static int set_reprocess_status(varn_client& client, const std::string& batch_id, const std::string& user_id,
                                  int delayed);
  // The end of an export: `state` is "exported" or "export_error_status".
  static int set_exported_status(varn_client& client, const std::string& batch_id, const std::string& state,
                                 int documents, int images, int errors, int toconfig);
  // Moves a processed or post-classified batch to its next stage (BatchStageRule) and writes
  // it to the row and the batch object. `after_processing` 0 (a batch just created) sends it to
  // pre-classification when its documents wait for that, else leaves it for the processing server.
  static int check_batch_stage(varn_client& client, C_Varnex_Batch& batch, const std::string& user_id,
                               int after_processing);

  // The whole row of an open batch, as db_sync_batch writes it (throws on failure).
  static void write_row(varn_client& client, C_Varnex_Batch& batch, long long generation);
};
