// Starts the test application with the given Wt-like options and prints the bound port,
// for the browser tests; ends on SIGTERM or SIGINT.

#include "FormTestApp.h"
#include "InputsTestApp.h"
#include "LooksTestApp.h"
#include "MenusTestApp.h"
#include "PaintTestApp.h"
#include "TestApplication.h"

#include <webui/WResource.h>
#include <webui/WServer.h>

#include <iostream>

namespace {

// Serves one of the test application's static scripts.
class TestScript : public webui::WResource {
 public:
  // Keeps the pointer without copying, so the text must outlive this object.
  explicit TestScript(const char* text) : text_(text) {}
  void handleRequest(const webui::Http::Request&, webui::Http::Response& response) override {
    response.setMimeType("text/javascript; charset=utf-8");
    response.out() << text_;
  }

 private:
  const char* text_;
};

}  // namespace

int main(int argc, char* argv[]) {
  try {
    webui::WServer server(argc, argv);
    // Registered below by address, so both have to exist for as long as the server may answer
    // requests for them.
    TestScript script(webui::kTestScript), late(webui::kLateScript);
    server.addResource(&script, webui::kTestScriptPath);
    server.addResource(&late, webui::kLateScriptPath);
    // Registered without a path of its own, unlike the five pages after it.
    server.addEntryPoint(webui::EntryPointType::Application, &webui::TestApplication::create);
    server.addEntryPoint(webui::EntryPointType::Application, &webui::MenusTestApp::create, "/menus");
    server.addEntryPoint(webui::EntryPointType::Application, &webui::PaintTestApp::create, "/paint");
    server.addEntryPoint(webui::EntryPointType::Application, &webui::InputsTestApp::create, "/inputs");
    server.addEntryPoint(webui::EntryPointType::Application, &webui::FormTestApp::create, "/form");
    server.addEntryPoint(webui::EntryPointType::Application, &webui::LooksTestApp::create, "/looks");
    if (!server.start()) return 1;
    // Printed only once start() has succeeded, when the port is known. The flush by endl matters
    // because the next call blocks, and a parent process reading through a pipe would otherwise
    // wait for the line.
    std::cout << "listening on " << server.httpPort() << std::endl;
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    // Exceptions from setting up or running the server end here, with the same exit status 1 as a
    // failed start().
    std::cerr << "webui_test_server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
