// Starts the test application with the given Wt-like options and prints the bound port,
// for the browser tests; ends on SIGTERM or SIGINT.

#include "TestApplication.h"

#include <webui/WServer.h>

#include <iostream>

int main(int argc, char* argv[]) {
  try {
    webui::WServer server(argc, argv);
    server.addEntryPoint(webui::EntryPointType::Application, &webui::TestApplication::create);
    if (!server.start()) return 1;
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    std::cerr << "webui_test_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
