// The dialogs' test server: the real session object with a test screen in the dashboard's
// slot that shows the batch document grid and opens the workspace's dialogs, on a fresh data
// folder with the fixture batch and the users "ana" (editor) and "luis" (indexer), password
// "<name>-pass". Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.

#include "VerifyDialogsFixture.h"
#include "VerifyDialogsTestScreen.h"

#include <webserver/session/qmk_app.h>

#include <core/qmv_user.h>
#include <core/varn_client.h>
#include <webui/WServer.h>

#include <iostream>

namespace {

bool PrepareData() {
  varn_client client;
  if (!client.LoadConfigFile("", 0) || !client.IsQMVConnected()) return false;
  std::string error, detail;
  if (!client.CheckQMVDatabaseVersion(error, detail)) {
    std::cerr << "verify_dialogs_test_server: " << error << "\n";
    return false;
  }
  for (const auto& [name, type] : {std::pair{"ana", "editor"}, std::pair{"luis", "indexer"}}) {
    qmv_user user(client);
    if (!user.check_user_exists(name, std::string(name) + "@example.org"))
      user.create_user(name, std::string(name) + "@example.org", name, std::string(name) + "-pass",
                       type, 1);
  }
  if (!VerifyDialogsFixture::Create(client, client.folders().temp_folder + "/fixture")) {
    std::cerr << "verify_dialogs_test_server: the fixture batch was not made\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    if (!PrepareData()) return 1;
    qmk_register_screen(qmk_screen_slot::dashboard,
                        [] { return std::make_unique<VerifyDialogsTestScreen>(); });
    webui::WServer server(argc, argv);
    server.addEntryPoint(webui::EntryPointType::Application,
                         [](const webui::WEnvironment& environment) {
                           return std::make_unique<qmk_app>(environment);
                         });
    if (!server.start()) return 1;
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    std::cerr << "verify_dialogs_test_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
