// The thumbnails test server: the real session object with a test screen in the dashboard's
// slot that shows the signed-in user's fixture batch in the thumbnail strip and the page
// image view. Users "t1" … "t6" (password "<name>-pass") each have their own batch.
// Prints the bound port for the browser tests; ends on SIGTERM or SIGINT.
// `verify_thumbs_test_server --dump <user>` prints that user's saved tree instead.

#include "ThumbsFixture.h"
#include "ThumbsTestScreen.h"

#include <webserver/session/qmk_app.h>

#include <core/qmv_user.h>
#include <core/varn_client.h>
#include <webui/WServer.h>

#include <cstring>
#include <iostream>

namespace {

constexpr int kUsers = 6;

bool Connect(varn_client& client) {
  if (!client.LoadConfigFile("", 0) || !client.IsQMVConnected()) return false;
  std::string error, detail;
  if (client.CheckQMVDatabaseVersion(error, detail)) return true;
  std::cerr << "verify_thumbs_test_server: " << error << "\n";
  return false;
}

bool PrepareUsers(varn_client& client) {
  for (int i = 1; i <= kUsers; ++i) {
    std::string name = "t" + std::to_string(i);
    qmv_user user(client);
    if (!user.check_user_exists(name, name + "@example.org"))
      user.create_user(name, name + "@example.org", name, name + "-pass", "editor", 1);
    if (!CreateThumbsFixture(client, ThumbsFixtureBatch(name))) {
      std::cerr << "verify_thumbs_test_server: the fixture batch of " << name << " was not made\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    varn_client client;
    if (!Connect(client)) return 1;
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
      std::cout << DumpThumbsFixture(client, ThumbsFixtureBatch(argv[2])) << std::endl;
      return 0;
    }
    if (!PrepareUsers(client)) return 1;
    qmk_register_screen(qmk_screen_slot::dashboard, [] { return std::make_unique<ThumbsTestScreen>(); });
    webui::WServer server(argc, argv);
    server.addEntryPoint(webui::EntryPointType::Application,
                         [](const webui::WEnvironment& environment) { return std::make_unique<qmk_app>(environment); });
    if (!server.start()) return 1;
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    std::cerr << "verify_thumbs_test_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
