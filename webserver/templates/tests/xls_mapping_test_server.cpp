// The spreadsheet mapping test server: the real session object with a test screen in the
// dashboard's slot that opens the mapping dialog on the fixture documents, on a fresh data
// folder with the fixture batch and the user "ana" (editor), password "ana-pass". Prints the
// bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "XlsMappingFixture.h"
#include "XlsMappingTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>

#include <iostream>

namespace {

constexpr const char* kProgram = "xls_mapping_test_server";

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "editor");
  if (!XlsMappingFixture::Create(client, client.folders().temp_folder + "/fixture")) {
    std::cerr << kProgram << ": the fixture batch was not made\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData, [] { return std::make_unique<XlsMappingTestScreen>(); });
}
