/*
 * Turns a setup callback and a screen factory into a running web server process with an exit code.
 * RunQmvTestServer does its work inside RunGuarded, so a std::exception from preparation, settings
 * or startup becomes a printed message and code 1. EnsureTestUser lets a setup callback seed
 * accounts again and again without creating duplicates.
 */
#include "qmv_test_server.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_host_services.h>

#include <core/client/varn_client.h>
#include <core/users/qmv_user.h>
#include <webui/WServer.h>

#include <iostream>

void EnsureTestUser(varn_client& client, const std::string& name, const std::string& type) {
  qmv_user user(client);
  if (!user.check_user_exists(name, name + "@example.org"))
    user.create_user(name, name + "@example.org", name, name + "-pass", type, 1);
}

int RunGuarded(const char* program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    std::cerr << program << ": " << error.what() << "\n";
    return 1;
  }
}

int RunQmvTestServer(int argc, char* argv[], const char* program, const std::function<bool()>& prepare,
                     qmk_screen_factory screen) {
  return RunGuarded(program, [&] {
    if (!prepare()) return 1;
    // The browser tests shorten the timings through the environment.
    qmk_host().settings = qmk_server_settings::FromEnvironment();
    qmk_register_screen(qmk_screen_slot::dashboard, std::move(screen));
    webui::WServer server(argc, argv);
    server.addEntryPoint(webui::EntryPointType::Application,
                         [](const webui::WEnvironment& environment) { return std::make_unique<qmk_app>(environment); });
    if (!server.start()) return 1;
    // Printed only after a successful start; std::endl flushes it, so a parent process reading a
    // pipe gets the port before waitForShutdown blocks.
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
    return 0;
  });
}
