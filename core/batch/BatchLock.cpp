#include "BatchLock.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/qmk_recordset.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat), or
// empty when there is no such process.
std::string ProcessStart(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return {};
  // The name (field 2) is in parentheses and may hold blanks: count after its end.
  const auto end = stat.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number)
    if (number == 22) return field;
  return {};
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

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
  const Run run = ThisRun(client);
  rs.add_param("host", run.host);
  rs.add_param("program", run.program);
  rs.add_param("run_id", run.run_id);
  std::string sql = client.db().dialect().InsertIfAbsent(
      "qmv_batch_locks", {"lock_key"},
      {"id_batch", "owner", "id_usr", "server", "locked_at", "host", "program", "run_id"});
  if (rs.execute_or_throw(sql) == 1) return true;
  auto holder = Find(client, key);
  return holder && holder->owner == client.lock_owner();
}

void BatchLock::Release(varn_client& client, const std::string& key) {
  qmk_recordset rs(client);
  rs.add_param("key", key);
  rs.add_param("owner", client.lock_owner());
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

BatchLock::Run BatchLock::ThisRun(const varn_client& client) {
  static const std::string run_id = RunOf(getpid());
  static const std::string host = HostName();
  return Run{host, client.get_PROGRAM_NAME(), run_id};
}

std::string BatchLock::RunOf(int pid) {
  const std::string start = ProcessStart(std::to_string(pid));
  return start.empty() ? std::string() : std::to_string(pid) + ":" + start;
}

bool BatchLock::IsLive(const std::string& run_id) {
  const auto colon = run_id.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string start = ProcessStart(run_id.substr(0, colon));
  return !start.empty() && start == run_id.substr(colon + 1);
}

std::vector<std::string> BatchLock::GoneRuns(varn_client& client, const Run& run, const RunColumns& columns) {
  qmk_recordset rs(client);
  rs.add_param("host", run.host);
  rs.add_param("program", run.program);
  rs.add_param("run", run.run_id);
  const std::string run_column = columns.run;
  if (!rs.do_select("SELECT DISTINCT " + run_column + " AS run FROM " + columns.table + " WHERE " + columns.host +
                    " = :host AND " + columns.program + " = :program AND " + run_column + " IS NOT NULL AND " +
                    run_column + " <> :run"))
    throw std::runtime_error(rs.last_error());
  std::vector<std::string> gone;
  for (; !rs.is_eof(); rs.move_next())
    if (!IsLive(rs.get_val_string("run"))) gone.push_back(rs.get_val_string("run"));
  return gone;
}

int BatchLock::ReleaseLeftovers(varn_client& client) {
  const Run run = ThisRun(client);
  if (run.host.empty()) return 0;
  int released = 0;
  for (const std::string& left : GoneRuns(client, run, {"qmv_batch_locks", "host", "program", "run_id"})) {
    qmk_recordset remove(client);
    remove.add_param("host", run.host);
    remove.add_param("program", run.program);
    remove.add_param("run_id", left);
    released += remove.execute_or_throw(
        "DELETE FROM qmv_batch_locks WHERE host = :host AND program = :program AND run_id = :run_id");
  }
  return released;
}
