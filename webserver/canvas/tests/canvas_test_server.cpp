// The canvas's test server: the real session object with a test screen in the dashboard's
// slot showing two page canvases (CanvasTestScreen), on a fresh data folder with the user
// "ana" (password "ana-pass"). Prints the bound port for the browser tests; ends on SIGTERM or
// SIGINT.

#include "CanvasTestScreen.h"

#include <webserver/session/tests/qmv_test_server.h>

#include <core/client/varn_client.h>

#include <iostream>

namespace {

constexpr const char* kProgram = "canvas_test_server";
std::string pages_folder;

bool PrepareData() {
  varn_client client;
  if (!ConnectTestClient(client, kProgram)) return false;
  EnsureTestUser(client, "ana", "editor");
  pages_folder = client.folders().temp_folder + "/canvas_pages";
  if (!CanvasTestScreen::WritePages(pages_folder)) {
    std::cerr << kProgram << ": the fixture pages were not written\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  return RunQmvTestServer(argc, argv, kProgram, PrepareData,
                          [] { return std::make_unique<CanvasTestScreen>(pages_folder); });
}
