/*
 * Keeps batch check-outs as database rows, so that separate processes agree on who holds a batch.
 * A row is won by inserting it, and the affected-row count tells the outcome. Renewing and
 * releasing match on key and owner together, so a client cannot change another's row through them.
 * Each row also carries host, program and run id, by which a later start finds the rows of runs
 * that are gone.
 */
#include "BatchLock.h"

#include "client/ProgramRun.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"

#include <stdexcept>
#include <vector>

std::string BatchLock::Key(const std::string& job_folder, const std::string& batch_folder) {
  return job_folder + "\\" + batch_folder;
}

bool BatchLock::Take(varn_client& client, const std::string& key, const std::string& batch_id,
                     const std::string& server) {
  qmk_recordset rs(client);
  rs.add_param("lock_key", key);
  rs.add_param("id_batch", batch_id);
  rs.add_param("owner", client.lock_owner());
  rs.add_param("id_usr", client.current_user_id());
  rs.add_param("server", server);
  rs.add_param("locked_at", NowLocalTm());
  const ProgramRun run = ProgramRun::This(client);
  rs.add_param("host", run.host);
  rs.add_param("program", run.program);
  rs.add_param("run_id", run.run_id);
  std::string sql = client.db().dialect().InsertIfAbsent(
      "qmv_batch_locks", {"lock_key"},
      {"id_batch", "owner", "id_usr", "server", "locked_at", "host", "program", "run_id"});
  // One inserted row means the lock is new. With 0 the key was taken, and the owner decides: the
  // client's own earlier lock counts as success, with its old time left as it was.
  if (rs.execute_or_throw(sql) == 1) return true;
  auto holder = Find(client, key);
  // If the holder released the row between the insert and this lookup, nothing is found and the
  // answer is false, although the batch is free by then.
  return holder && holder->owner == client.lock_owner();
}

void BatchLock::Release(varn_client& client, const std::string& key) {
  qmk_recordset rs(client);
  rs.add_param("key", key);
  rs.add_param("owner", client.lock_owner());
  // A lock that is gone or held by another client matches no row, which is not an error here.
  rs.execute_or_throw("DELETE FROM qmv_batch_locks WHERE lock_key = :key AND owner = :owner");
}

bool BatchLock::Touch(varn_client& client, const std::string& key, const std::string& batch_id) {
  qmk_recordset rs(client);
  rs.add_param("now", NowLocalTm());
  rs.add_param_id("id_batch", batch_id);
  rs.add_param("key", key);
  rs.add_param("owner", client.lock_owner());
  return rs.execute_or_throw(
             "UPDATE qmv_batch_locks SET locked_at = :now, id_batch = :id_batch WHERE lock_key = :key AND owner = "
             ":owner") == 1;
}

std::optional<BatchLock::Holder> BatchLock::Find(varn_client& client, const std::string& key) {
  qmk_recordset rs(client);
  rs.add_param("key", key);
  if (!rs.do_select("SELECT owner, id_usr, server, locked_at FROM qmv_batch_locks WHERE lock_key = :key"))
    throw std::runtime_error(rs.last_error());
  if (rs.is_eof()) return std::nullopt;
  return Holder{rs.get_val_string("owner"), rs.get_val_string("id_usr"), rs.get_val_string("server"),
                rs.get_val_string("locked_at")};
}

int BatchLock::ReleaseLeftovers(varn_client& client) {
  const ProgramRun run = ProgramRun::This(client);
  // Without a host name, this machine's rows cannot be told from those of others, so nothing is
  // released.
  if (run.host.empty()) return 0;
  int released = 0;
  for (const std::string& left : ProgramRun::GoneRuns(client, run, {"qmv_batch_locks", "host", "program", "run_id"})) {
    qmk_recordset remove(client);
    remove.add_param("host", run.host);
    remove.add_param("program", run.program);
    remove.add_param("run_id", left);
    // Host and program stay in the condition beside the run id, and the counts add up: two gone
    // runs with 3 and 1 locks return 4.
    released += remove.execute_or_throw(
        "DELETE FROM qmv_batch_locks WHERE host = :host AND program = :program AND run_id = :run_id");
  }
  return released;
}
