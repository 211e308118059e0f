// The field properties' test server: the real session object with a test screen in the
// dashboard's slot that opens the capture-zone dialog on the zones of a fixture batch, on a
// fresh data folder with the users "ana" (editor) and "luis" (editor, to hold check-outs),
// password "<name>-pass". Prints the bound port for the browser tests; ends on SIGTERM or
// SIGINT.

#include "FieldsFixture.h"
#include "FieldsTestScreen.h"
#include "XdbLinksFixture.h"

#include <webserver/fields/RegisterFieldScreens.h>
#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>

#include <iostream>

namespace {

constexpr const char* kProgram = "fields_test_server";

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "editor");
  EnsureTestUser(client, "luis", "editor");
  if (!FieldsFixture::Create(client, client.folders().temp_folder + "/fixture")) {
    std::cerr << kProgram << ": the fixture batch was not made\n";
    return false;
  }
  if (!XdbLinksFixture::Create(client, VARN_XDBPANEL_LIBRARY)) {
    std::cerr << kProgram << ": the database links' fixture was not made\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  RegisterFieldScreens();
  return RunQmvTestServer(argc, argv, kProgram, PrepareData, [] { return std::make_unique<FieldsTestScreen>(); });
}
