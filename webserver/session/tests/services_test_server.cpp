// The services test server: the real session object with a test screen in the dashboard's
// slot, on a fresh data folder with two editors ("ana" and "luis", password "<name>-pass").
// Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "ServicesTestScreen.h"
#include "qmv_test_server.h"

#include <core/client/varn_client.h>

namespace {

constexpr const char* kProgram = "services_test_server";

bool PrepareUsers() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  for (const std::string name : {"ana", "luis"}) EnsureTestUser(client, name, "editor");
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareUsers, [] { return std::make_unique<ServicesTestScreen>(); });
}
