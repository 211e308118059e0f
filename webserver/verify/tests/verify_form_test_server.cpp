// The form test server: the real session object with the data-entry form in the dashboard's
// slot, on a fresh data folder with the fixture batch and the editors "ana" and "luis"
// (password "<name>-pass"; "luis" uses the decimal comma). Prints the bound port for the
// browser tests; ends on SIGTERM or SIGINT.

#include "VerifyFormFixture.h"
#include "VerifyFormTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/users/qmv_user.h>

namespace {

constexpr const char* kProgram = "verify_form_test_server";

bool PrepareData() {
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  for (const std::string name : {"ana", "luis"}) EnsureTestUser(client, name, "editor");
  // "luis" writes numbers with a decimal comma, as the welcome page's regional settings keep it.
  qmv_user luis(client);
  if (!luis.load_user("", "luis", "") || !luis.save_param("user_number_format", ",")) return false;
  return VerifyFormFixture::Create(client);
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData, [] { return std::make_unique<VerifyFormTestScreen>(); });
}
