// Pages per hour of the road without the person's step: generated A4 pages at 300 dpi dropped
// into a job's hot folder at once, imported as one batch by varn_input_server, read ("OCR") by
// varn_proc_server on every active core and delivered by varn_out_server to a local vsftpd
// (the tests' fixture script; needs root) until the batch is "exported"; beside the same pages
// read by as many separate `tesseract` programs at once as there are cores, measured in the
// same run (the reference of batch_ocr_bench). The target is 0.95 of it or more. Two rounds of
// each, taken in turns, each road round with a job of its own; the better of each counts,
// since other work on a shared machine only ever slows a round down.
//   road_bench [pages]      (default 200)

#include "BenchTesseract.h"

#include <core/client/varn_client.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/output/ShippedComponents.h>
#include <core/output/varn_out_ftp.h>
#include <core/users/CoreSecrets.h>
#include <platform/ProcessEnvironment.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The settings and data places of the station in `folder`, for this program and the servers.
void SetStationEnvironment(const fs::path& folder) {
  setenv("VARN_DATA_DIR", (folder / "data").c_str(), 1);
  setenv("VARN_LOG_DIR", (folder / "log").c_str(), 1);
  setenv("VARN_MACHINE_SETTINGS", (folder / "machine.ini").c_str(), 1);
  setenv("VARN_USER_SETTINGS", (folder / "user.ini").c_str(), 1);
  setenv("VARN_ADMIN_PASSWORD", CoreSecrets::RandomHex(12).c_str(), 1);
  unsetenv("VARN_DB");
  setenv("VARN_BATCH_TURN_MS", "1", 1);
  setenv("VARN_INPUT_STABLE_SECONDS", "1", 1);
}

struct Ftp {
  fs::path state;
  std::string port, user, password;
};

bool StartFtp(Ftp& ftp) {
  const std::string start =
      std::string("bash '") + VARN_SOURCE_DIR + "/tests/fixtures/vsftpd-start.sh' '" + ftp.state.string() + "'";
  if (std::system(start.c_str()) != 0) return false;
  ftp.port = ReadLine(ftp.state / "port");
  ftp.user = ReadLine(ftp.state / "user");
  ftp.password = ReadLine(ftp.state / "password");
  return true;
}

void StopFtp(const Ftp& ftp) {
  std::system((std::string("bash '") + VARN_SOURCE_DIR + "/tests/fixtures/vsftpd-stop.sh' '" + ftp.state.string() + "'")
                  .c_str());
}

constexpr int kRounds = 2;

// The job `name`: its hot folder's base folder watched without a dead time, full-page OCR, no
// operators' step, the FTP module to the local server (into a folder of the same name); its id.
std::string MakeJob(varn_client& client, const Ftp& ftp, const fs::path& input_root, const std::string& name) {
  C_Varnex_Job job(client, 0);
  job.basedir = name;
  job.Name = name;
  job.processing_steps = "OCR";
  if (!job.AddOutputModule("", ShippedComponents::kFtpProgId, "FTP", nullptr)) return "";
  varn_out_ftp module(client);
  module.LoadConfiguration(job.output_modules[0].config);
  const std::pair<const char*, std::string> values[] = {{"host", "127.0.0.1"},    {"port", ftp.port},
                                                        {"username", ftp.user},   {"password", ftp.password},
                                                        {"MainPath", "/" + name}, {"Extension", "png"}};
  for (const auto& [name, value] : values) module.SetParameter(name, value);
  job.output_modules[0].config = module.GetConfiguration();
  if (!job.Save(0)) return "";
  const std::string id = job.GetGuid();
  const std::pair<const char*, const char*> params[] = {{"hotfolder_activate", "1"},
                                                        {"hotfolder_basedir", "1"},
                                                        {"hotfolder_opt_deadtime", "0"},
                                                        {"job_flow_index", "0"}};
  for (const auto& [key, value] : params)
    if (!qmk_job::set_param(client, id, key, value)) return "";
  if (!qmk_db(client).qmv_sys_set_param("qmv_input_root", input_root.string())) return "";
  return id;
}

pid_t StartServer(const std::string& program) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), "-runasexe", "-port:0", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void StopServer(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// The state of the job's one batch ("" while there is none) and its pages.
std::string BatchState(varn_client& client, const std::string& job_id, std::string& pages) {
  qmk_recordset rs(client);
  rs.add_param_id("job", job_id);
  if (!rs.do_select("SELECT status, batch_images FROM qmv_batches_status WHERE id_job = :job") || rs.is_eof())
    return "";
  pages = rs.get_val_string("batch_images");
  return rs.get_val_string("status");
}

// The pages moved into the hot folder at once; seconds until the batch is "exported" (or
// gives up after an hour, 0).
double RoadSeconds(varn_client& client, const std::string& job_id, const std::vector<std::string>& pages,
                   const fs::path& hot_folder) {
  const fs::path staging = hot_folder.parent_path() / "staging";
  fs::create_directories(staging);
  for (const std::string& page : pages) fs::copy_file(page, staging / fs::path(page).filename());
  fs::create_directories(hot_folder.parent_path());
  const auto start = Clock::now();
  fs::rename(staging, hot_folder);
  std::string last_state;
  for (;;) {
    std::string imported;
    const std::string state = BatchState(client, job_id, imported);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Where the time goes: the moment each state of the batch is first seen.
    if (state != last_state) std::printf("  %6.1f s  \"%s\" (%s pages)\n", seconds, state.c_str(), imported.c_str());
    last_state = state;
    if (state == "exported" && imported == std::to_string(pages.size())) return seconds;
    if (state == "exported") {
      std::printf("the batch was exported with %s of the %zu pages\n", imported.c_str(), pages.size());
      return 0;
    }
    if (state == "export_error_status" || state == "processing_error" || seconds > 3600) {
      std::printf("the batch ended in \"%s\" after %.0f s\n", state.c_str(), seconds);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  platform::RestartWithEnvironment("OMP_THREAD_LIMIT", "1", argv);
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const fs::path folder = fs::temp_directory_path() / ("varn-road-bench-" + CoreSecrets::RandomHex(6));
  fs::create_directories(folder / "pages");
  SetStationEnvironment(folder);
  Ftp ftp{folder / "ftp"};
  if (!StartFtp(ftp)) {
    std::printf("the FTP server did not start (the script needs root)\n");
    return 1;
  }
  int result = 1;
  {
    varn_client client;
    std::string error, detail;
    const fs::path input_root = folder / "input";
    const bool ready = client.LoadConfigFile("", 0) && client.CheckQMVDatabaseVersion(error, detail);
    std::vector<std::string> jobs;
    for (int round = 1; ready && round <= kRounds; ++round) {
      jobs.push_back(MakeJob(client, ftp, input_root, "Ruta" + std::to_string(round)));
      if (jobs.back().empty()) break;
    }
    if (jobs.size() != static_cast<size_t>(kRounds) || jobs.back().empty()) {
      std::printf("no station: %s%s\n", client.last_error().c_str(), error.c_str());
    } else {
      const int cores = client.GetActiveCores();
      std::vector<std::string> pages;
      for (int i = 0; i < count; ++i) pages.push_back(bench::MakeOcrPage(folder / "pages", i, ".tif"));
      std::printf("%d generated A4 pages at 300 dpi in one batch, %d active cores, OMP_THREAD_LIMIT=%s\n", count, cores,
                  std::getenv("OMP_THREAD_LIMIT"));
      double reference = 0, seconds = 0;
      for (int round = 1; round <= kRounds; ++round) {
        // The reference first: its wait() would also reap a server.
        const double programs = bench::ProgramPagesPerSecond(pages, cores, folder) * 3600;
        std::printf("round %d: %d tesseract programs at once %10.0f pages/hour\n", round, cores, programs);
        const std::string& job_id = jobs[round - 1];
        const std::string job_name = "Ruta" + std::to_string(round);
        std::vector<pid_t> servers;
        for (const char* program : {VARN_INPUT_SERVER, VARN_PROC_SERVER, VARN_OUT_SERVER})
          servers.push_back(StartServer(program));
        const double road = RoadSeconds(client, job_id, pages, input_root / (job_name + "@" + job_id) / "Base");
        for (pid_t server : servers) StopServer(server);
        std::printf("round %d: hot folder to exported %10.0f pages/hour (%.1f s)\n", round,
                    road > 0 ? count / road * 3600 : 0, road);
        if (road <= 0) {
          seconds = 0;
          break;
        }
        reference = std::max(reference, programs);
        seconds = seconds > 0 ? std::min(seconds, road) : road;
      }
      const double road = seconds > 0 ? count / seconds * 3600 : 0;
      std::printf("%d tesseract programs at once (reference, best): %9.0f pages/hour\n", cores, reference);
      std::printf("hot folder to exported, three servers (best):  %9.0f pages/hour (%.1f s)\n", road, seconds);
      std::printf("ratio (target 0.95 or more):                   %9.2f\n", reference > 0 ? road / reference : 0.0);
      result = road > 0 && reference > 0 ? 0 : 1;
    }
  }
  StopFtp(ftp);
  if (std::getenv("VARN_BENCH_KEEP"))
    std::printf("the station is kept in %s\n", folder.c_str());
  else
    fs::remove_all(folder);
  return result;
}
