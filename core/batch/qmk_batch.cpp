#include "qmk_batch.h"

#include "BatchStates.h"
#include "C_Varnex_Batch.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/DbTransaction.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "job/C_Varnex_Job.h"
#include "log/CoreLog.h"

#include <stdexcept>

int qmk_batch::set_status(varn_client& client, const std::string& job_id, const std::string& batch_id,
                          const std::string& batch_name, const std::string& status, const std::string& user_id,
                          const std::string& entity_id, const std::string& date) {
  return CoreGuard("qmk_batch::set_status", [&] {
    if (!IsBatchState(status)) throw std::runtime_error("Unknown batch state '" + status + "'");
    qmk_recordset rs(client);
    rs.add_param_id("id_batch", batch_id);
    rs.add_param_id("id_job", job_id);
    rs.add_param("batch_name", batch_name);
    rs.add_param("status", status);
    rs.add_param_id("id_usr", user_id);
    rs.add_param("entity_id", entity_id);
    rs.add_param("last_changes", NowLocalTm());
    auto created = ParseDbTime(date);
    rs.add_param("date_created", created ? *created : NowLocalTm());
    rs.execute_or_throw(
        "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, id_usr, entity_id, last_changes, "
        "date_created) VALUES (:id_batch, :id_job, :batch_name, :status, :id_usr, :entity_id, :last_changes, "
        ":date_created) ON CONFLICT (id_batch) DO UPDATE SET status = excluded.status, id_usr = excluded.id_usr, "
        "entity_id = excluded.entity_id, last_changes = excluded.last_changes");
    return 1;
  });
}

int qmk_batch::get_status(varn_client& client, const std::string& batch_id, std::string& status, void*) {
  status.clear();
  return CoreGuard("qmk_batch::get_status", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", batch_id);
    if (!rs.do_select("SELECT status FROM qmv_batches_status WHERE id_batch = :id"))
      throw std::runtime_error(rs.last_error());
    if (rs.is_eof()) return 0;
    status = rs.get_val_string("status");
    return 1;
  });
}

int qmk_batch::update_status_values(varn_client& client, const std::string& /*job_id*/, const std::string& batch_id,
                                    const std::string& /*batch_name*/, const std::string& user_id, int documents,
                                    int images, int errors, int toconfig) {
  return CoreGuard("qmk_batch::update_status_values", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id_usr", user_id);
    rs.add_param("documents", documents);
    rs.add_param("images", images);
    rs.add_param("errors", errors);
    rs.add_param("toconfig", toconfig);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", batch_id);
    return rs.execute_or_throw(
               "UPDATE qmv_batches_status SET id_usr = :id_usr, batch_documents = :documents, batch_images = :images, "
               "batch_errors = :errors, batch_toconfig = :toconfig, last_changes = :now WHERE id_batch = :id") > 0
               ? 1
               : 0;
  });
}

int qmk_batch::remove_batch(varn_client& client, const std::string& batch_id, const std::string& /*user_id*/) {
  return CoreGuard("qmk_batch::remove_batch", [&] {
    DbTransaction transaction(client.db());
    for (const char* sql :
         {"DELETE FROM qmv_doc_status WHERE id_batch = :id", "DELETE FROM qmv_batch_locks WHERE id_batch = :id",
          "DELETE FROM qmv_batches_status WHERE id_batch = :id"}) {
      qmk_recordset rs(client);
      rs.add_param_id("id", batch_id);
      rs.execute_or_throw(sql);
    }
    transaction.Commit();
    return 1;
  });
}

void qmk_batch::write_row(varn_client& client, C_Varnex_Batch& batch, long long generation) {
  qmk_recordset rs(client);
  rs.add_param_id("id_batch", batch.GetGuid());
  rs.add_param_id("id_job", batch.GetJob()->GetGuid());
  rs.add_param("batch_name", batch.GetBatchName());
  rs.add_param("status", batch.GetStatus());
  rs.add_param("entity_id", batch.GetBatchEntityID());
  rs.add_param_id("id_usr", client.current_user_id());
  rs.add_param("batch_documents", batch.batch_documents());
  rs.add_param("batch_images", batch.batch_images());
  rs.add_param("batch_errors", batch.batch_errors());
  rs.add_param("batch_toconfig", batch.batch_toconfig());
  auto created = ParseDbTime(batch.GetDate());
  rs.add_param("date_created", created ? *created : NowLocalTm());
  rs.add_param("last_changes", NowLocalTm());
  rs.add_param("tree_generation", generation);
  rs.execute_or_throw(client.db().dialect().Upsert(
      "qmv_batches_status", {"id_batch"},
      {"id_job", "batch_name", "status", "entity_id", "id_usr", "batch_documents", "batch_images", "batch_errors",
       "batch_toconfig", "date_created", "last_changes", "tree_generation"}));
}
