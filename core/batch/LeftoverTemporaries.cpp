/*
 * Starts from the check-out rows that this program's ended runs left for this host, turns each
 * into a job folder, a batch folder and a process id, and deletes that process's temporaries below
 * the batch folder. The rows are the only source of these folders, so they must still exist when
 * RemoveLeftoverTemporaries runs.
 */
#include "LeftoverTemporaries.h"

#include "client/ProgramRun.h"
#include "client/varn_client.h"
#include "db/qmk_recordset.h"
#include "job/C_Varnex_Job.h"
#include "log/CoreLog.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

struct HeldFolder {
  std::string job_folder, batch_folder, pid;
};

// The name is joined to the job's batches folder, so a separator or ".." would lead the removal
// elsewhere.
bool IsSingleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The check-outs of this program's gone runs on this host, with the process id of each run.
std::vector<HeldFolder> FoldersOfGoneRuns(varn_client& client) {
  const ProgramRun run = ProgramRun::This(client);
  std::vector<HeldFolder> held;
  if (run.host.empty()) return held;
  for (const std::string& gone : ProgramRun::GoneRuns(client, run, {"qmv_batch_locks", "host", "program", "run_id"})) {
    qmk_recordset rs(client);
    rs.add_param("host", run.host);
    rs.add_param("program", run.program);
    rs.add_param("run_id", gone);
    if (!rs.do_select("SELECT lock_key FROM qmv_batch_locks WHERE host = :host AND program = :program AND run_id = "
                      ":run_id"))
      throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) {
      const std::string key = rs.get_val_string("lock_key");
      const auto cut = key.find('\\');
      // A key is the job folder, a backslash and the batch folder. It is cut at the first
      // backslash, so a key with a second one is passed over.
      if (cut == std::string::npos || !IsSingleName(key.substr(cut + 1))) continue;
      // The process id is the run id up to its first ":", so "4711:x" gives "4711".
      held.push_back({key.substr(0, cut), key.substr(cut + 1), gone.substr(0, gone.find(':'))});
    }
  }
  return held;
}

int RemoveTemporariesBelow(const std::filesystem::path& folder, const std::string& pid) {
  int removed = 0;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return 0;
  // Collected first and removed after the walk, so that the folders do not change under the
  // iterator.
  std::vector<std::filesystem::path> found;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error) && IsTemporaryOf(it->path().filename().string(), pid)) found.push_back(it->path());
  for (const auto& file : found)
    if (std::filesystem::remove(file, error)) ++removed;
  return removed;
}

}  // namespace

bool IsTemporaryOf(const std::string& name, const std::string& pid) {
  // The "_" ends the process id: "0001.tif.tmp4711_3" belongs to 4711 and not to 471. Something
  // must stand before the mark and only digits after it.
  const std::string mark = ".tmp" + pid + "_";
  const auto at = name.rfind(mark);
  if (pid.empty() || at == std::string::npos || at == 0) return false;
  const std::string counter = name.substr(at + mark.size());
  return !counter.empty() && counter.find_first_not_of("0123456789") == std::string::npos;
}

int RemoveLeftoverTemporaries(varn_client& client) {
  return CoreGuard("RemoveLeftoverTemporaries", [&] {
    int removed = 0;
    for (const HeldFolder& held : FoldersOfGoneRuns(client)) {
      C_Varnex_Job job(client, 0);
      // A job that does not load is skipped, and the other folders are still cleared.
      if (!job.Load(held.job_folder, "", 0, 0)) continue;
      removed += RemoveTemporariesBelow(std::filesystem::path(job.GetBatchesDir()) / held.batch_folder, held.pid);
    }
    return removed;
  });
}
