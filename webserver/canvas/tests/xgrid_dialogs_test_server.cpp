// The capture-table dialogs' test server: the real session object with a test screen in the
// dashboard's slot (XgridDialogsTestScreen) on a fresh data folder holding the capture-table
// fixture (programs/tests/xgrid_testdata.h) and the user "ana" (password "ana-pass"). Prints
// the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "XgridDialogsTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>

#include <iostream>

#include <xgrid_testdata.h>

namespace {

constexpr const char* kProgram = "xgrid_dialogs_test_server";

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "editor");
  C_Varnex_Job job(client);
  if (EnsureXgridJob(client, job) && EnsureXgridBatch(client, job)) return true;
  std::cerr << kProgram << ": the capture-table fixture was not made\n";
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData, [] { return std::make_unique<XgridDialogsTestScreen>(); });
}
