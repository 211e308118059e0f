// The services test server: the real session object with a test screen in the dashboard's
// slot, on a fresh data folder with two editors ("ana" and "luis", password "<name>-pass").
// Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "ServicesTestScreen.h"

#include <webserver/session/qmk_app.h>

#include <core/qmv_user.h>
#include <core/varn_client.h>
#include <webui/WServer.h>

#include <iostream>

namespace {

bool PrepareUsers() {
  varn_client client;
  if (!client.LoadConfigFile("", 0) || !client.IsQMVConnected()) return false;
  std::string error, detail;
  if (!client.CheckQMVDatabaseVersion(error, detail)) {
    std::cerr << "services_test_server: " << error << "\n";
    return false;
  }
  for (const std::string name : {"ana", "luis"}) {
    qmv_user user(client);
    if (!user.check_user_exists(name, name + "@example.org"))
      user.create_user(name, name + "@example.org", name, name + "-pass", "editor", 1);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    if (!PrepareUsers()) return 1;
    qmk_register_screen(qmk_screen_slot::dashboard, [] { return std::make_unique<ServicesTestScreen>(); });
    webui::WServer server(argc, argv);
    server.addEntryPoint(webui::EntryPointType::Application,
                         [](const webui::WEnvironment& environment) { return std::make_unique<qmk_app>(environment); });
    if (!server.start()) return 1;
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    std::cerr << "services_test_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
