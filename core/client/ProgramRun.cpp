/*
 * Identifies a process by its id together with its start time from /proc, so an id that the system
 * hands out again is not mistaken for the old run. This describes the current process, IsLive
 * compares a recorded identity with what /proc says now, and GoneRuns applies that test to the
 * runs a table holds.
 */
#include "ProgramRun.h"

#include "client/varn_client.h"
#include "db/qmk_recordset.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <stdexcept>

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
  // The text after the last ")" and a blank starts at field 3, so the counter begins there and
  // field 22 is the twentieth word read.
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

ProgramRun ProgramRun::This(const varn_client& client) {
  static const std::string run_id = Of(getpid());
  static const std::string host = HostName();
  return ProgramRun{host, client.get_PROGRAM_NAME(), run_id};
}

std::string ProgramRun::Of(int pid) {
  const std::string start = ProcessStart(std::to_string(pid));
  return start.empty() ? std::string() : std::to_string(pid) + ":" + start;
}

// With "812:5000", a process 812 that started at 9000 gives false, as does text without a colon or
// id.
bool ProgramRun::IsLive(const std::string& run_id) {
  const auto colon = run_id.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string start = ProcessStart(run_id.substr(0, colon));
  return !start.empty() && start == run_id.substr(colon + 1);
}

std::vector<std::string> ProgramRun::GoneRuns(varn_client& client, const ProgramRun& run, const Columns& columns) {
  qmk_recordset rs(client);
  rs.add_param("host", run.host);
  rs.add_param("program", run.program);
  rs.add_param("run", run.run_id);
  const std::string run_column = columns.run;
  // Rows of other hosts must stay out: IsLive looks up ids on this host and could take their live
  // runs for gone.
  if (!rs.do_select("SELECT DISTINCT " + run_column + " AS run FROM " + columns.table + " WHERE " + columns.host +
                    " = :host AND " + columns.program + " = :program AND " + run_column + " IS NOT NULL AND " +
                    run_column + " <> :run"))
    throw std::runtime_error(rs.last_error());
  std::vector<std::string> gone;
  for (; !rs.is_eof(); rs.move_next())
    if (!IsLive(rs.get_val_string("run"))) gone.push_back(rs.get_val_string("run"));
  return gone;
}
