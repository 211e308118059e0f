// The site's setup step, which scripts/run.sh and scripts/install.sh run before the programs
// start (as the user the programs run as), so that a new site works with no file written by
// hand:
//   varn_site_setup STARTER_JOBS   lists the output components that ship with the core as
//     installed in the machine's settings file (VARN_MACHINE_SETTINGS), and copies each job
//     folder of STARTER_JOBS that the station's jobs folder does not hold yet into it.
// A job already there is left as it is: an administrator may have changed it. The database is
// not touched: the web server makes a new one.

#include <core/client/StationConfig.h>
#include <core/output/ShippedComponents.h>

#include <common/CSettingsFile.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Copies the job folders that are new to the jobs folder; false when one cannot be copied.
bool CopyStarterJobs(const fs::path& starter, const fs::path& jobs) {
  std::error_code error;
  fs::create_directories(jobs, error);
  if (error) {
    std::cerr << "varn_site_setup: cannot create " << jobs << ": " << error.message() << "\n";
    return false;
  }
  bool copied_all = true;
  for (const fs::directory_entry& job : fs::directory_iterator(starter, error)) {
    if (!job.is_directory()) continue;
    const fs::path target = jobs / job.path().filename();
    if (fs::exists(target)) continue;
    fs::copy(job.path(), target, fs::copy_options::recursive, error);
    if (error) {
      std::cerr << "varn_site_setup: cannot copy the job " << job.path().filename() << ": " << error.message() << "\n";
      copied_all = false;
      continue;
    }
    std::cout << "Starter job " << job.path().filename().string() << " put into " << jobs.string() << "\n";
  }
  if (error) {
    std::cerr << "varn_site_setup: cannot read " << starter << ": " << error.message() << "\n";
    return false;
  }
  return copied_all;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: varn_site_setup STARTER_JOBS_FOLDER\n";
    return 2;
  }
  std::string error;
  const std::shared_ptr<const StationConfig> station = StationConfig::Shared("", error);
  if (!station) {
    std::cerr << "varn_site_setup: " << error << "\n";
    return 1;
  }
  const std::string settings = MachineSettingsPath();
  std::error_code ignored;
  fs::create_directories(fs::path(settings).parent_path(), ignored);
  if (!ShippedComponents::List(settings)) {
    std::cerr << "varn_site_setup: cannot write the installed components into " << settings << "\n";
    return 1;
  }
  std::cout << "Shipped output components listed in " << settings << "\n";
  return CopyStarterJobs(argv[1], station->folders.jobs) ? 0 : 1;
}
