// The test server of the pre- and post-classification pages: the real session object with a
// test screen in the dashboard's slot (StagePagesTestScreen) on a fresh data folder, the job
// pages registered as the web server registers them; "ana" (administrator, password
// "ana-pass") signs in; the job "Fases" has its pre-classification stage off. Prints the bound
// port for the browser tests; ends on SIGTERM or SIGINT.

#include "StagePagesTestScreen.h"

#include <webserver/jobcfg/RegisterJobcfgPages.h>
#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>

#include <iostream>

namespace {

constexpr const char* kProgram = "stage_pages_test_server";
std::string job_key;

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "admin");
  C_Varnex_Job job(client, 0);
  job.basedir = job.Name = "Fases";
  if (!job.Save(0) || !qmk_job::set_param(client, job.GetGuid(), "job_flow_pre_class_stage", "0")) {
    std::cerr << kProgram << ": the job was not saved\n";
    return false;
  }
  job_key = job.Name + "@" + job.GetGuid();
  RegisterJobcfgPages();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData,
                          [] { return std::make_unique<StagePagesTestScreen>(job_key); });
}
