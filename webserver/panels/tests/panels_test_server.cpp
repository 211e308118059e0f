// The panels test server: the real session object with the master-key search's test screen
// in the dashboard's slot, on a fresh data folder with the master-key fixture batch and the
// editor "ana" (password "ana-pass"). Prints the bound port for the browser tests; ends on
// SIGTERM or SIGINT.

#include "PanelsTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>

#include <itag_testdata.h>
#include <masterkey_testdata.h>

namespace {

constexpr const char* kProgram = "panels_test_server";

bool PrepareData() {
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "editor");
  EnsureTestUser(client, "pedro", "operator");
  C_Varnex_Job job(client, 0);
  C_Varnex_Job tags(client, 0);
  return EnsureMasterKeyJob(client, job) && EnsureMasterKeyBatch(client, job) && EnsureItagJob(client, tags) &&
         EnsureItagBatch(client, tags);
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData, [] { return std::make_unique<PanelsTestScreen>(); });
}
