/*
 * Appends progress events to qmv_process_monitor and deletes them by batch. The caller builds the
 * item with item_text and hands it to add_event, which stores it as given. Events are not updated
 * in place, so a batch's rows build up until clear_batch removes them.
 */
#include "qmk_process_monitor.h"

#include "client/ProgramRun.h"
#include "client/varn_client.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"
#include "log/CoreLog.h"

std::string qmk_process_monitor::item_text(int operations_done, int operations, int elements_done, int elements) {
  return std::to_string(operations_done) + "-" + std::to_string(operations) + ";" + std::to_string(elements_done) +
         "-" + std::to_string(elements);
}

int qmk_process_monitor::add_event(varn_client& client, const std::string& job_id, const std::string& batch_id,
                                   const std::string& item, const std::string& description) {
  return CoreGuard("qmk_process_monitor::add_event", [&] {
    const ProgramRun run = ProgramRun::This(client);
    qmk_recordset rs(client);
    rs.add_param("item", item);
    rs.add_param("description", description);
    rs.add_param("now", NowLocalTm());
    // Host and program are joined by a slash, so program "batch" on host "srv1" is stored as
    // "srv1/batch".
    rs.add_param("server", run.host + "/" + run.program);
    rs.add_param_id("job", job_id);
    rs.add_param_id("batch", batch_id);
    rs.execute_or_throw(
        "INSERT INTO qmv_process_monitor (item, description, operdate, server, job_id, batch_id) VALUES (:item, "
        ":description, :now, :server, :job, :batch)");
    return 1;
  });
}

int qmk_process_monitor::clear_batch(varn_client& client, const std::string& batch_id) {
  return CoreGuard("qmk_process_monitor::clear_batch", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("batch", batch_id);
    // There is no condition on the server, so events written by other servers for this batch go
    // too.
    rs.execute_or_throw("DELETE FROM qmv_process_monitor WHERE batch_id = :batch");
    return 1;
  });
}
