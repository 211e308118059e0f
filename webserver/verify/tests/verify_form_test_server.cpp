// The form test server: the real session object with the data-entry form in the dashboard's
// slot, on a fresh data folder with the fixture batch and the editors "ana" and "luis"
// (password "<name>-pass"; "luis" uses the decimal comma). Prints the bound port for the
// browser tests; ends on SIGTERM or SIGINT.

#include "VerifyFormFixture.h"
#include "VerifyFormTestScreen.h"

#include <webserver/session/qmk_app.h>

#include <core/_varn_core_init.h>
#include <core/qmv_user.h>
#include <core/varn_client.h>
#include <webui/WServer.h>

#include <iostream>

namespace {

bool PrepareData() {
  _varn_core_init::initvarncore();
  varn_client client;
  if (!client.LoadConfigFile("", 0) || !client.IsQMVConnected()) return false;
  std::string error, detail;
  if (!client.CheckQMVDatabaseVersion(error, detail)) {
    std::cerr << "verify_form_test_server: " << error << "\n";
    return false;
  }
  for (const std::string name : {"ana", "luis"}) {
    qmv_user user(client);
    if (!user.check_user_exists(name, name + "@example.org"))
      user.create_user(name, name + "@example.org", name, name + "-pass", "editor", 1);
  }
  // "luis" writes numbers with a decimal comma, as the welcome page's regional settings keep it.
  qmv_user luis(client);
  if (!luis.load_user("", "luis", "") || !luis.save_param("user_number_format", ",")) return false;
  return VerifyFormFixture::Create(client);
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    if (!PrepareData()) return 1;
    qmk_register_screen(qmk_screen_slot::dashboard, [] { return std::make_unique<VerifyFormTestScreen>(); });
    webui::WServer server(argc, argv);
    server.addEntryPoint(webui::EntryPointType::Application,
                         [](const webui::WEnvironment& environment) { return std::make_unique<qmk_app>(environment); });
    if (!server.start()) return 1;
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    std::cerr << "verify_form_test_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
