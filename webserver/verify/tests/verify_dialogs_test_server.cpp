// The dialogs' test server: the real session object with a test screen in the dashboard's
// slot that shows the batch document grid and opens the workspace's dialogs, on a fresh data
// folder with the fixture batch and the users "ana" (editor) and "luis" (indexer), password
// "<name>-pass". Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "VerifyDialogsFixture.h"
#include "VerifyDialogsTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>

#include <iostream>

namespace {

constexpr const char* kProgram = "verify_dialogs_test_server";

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "editor");
  EnsureTestUser(client, "luis", "indexer");
  if (!VerifyDialogsFixture::Create(client, client.folders().temp_folder + "/fixture")) {
    std::cerr << kProgram << ": the fixture batch was not made\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData,
                          [] { return std::make_unique<VerifyDialogsTestScreen>(); });
}
