#include "QmvPlaceholderApp.h"

#include "QmvHostState.h"
#include "QmvLocalRequest.h"

#include <core/varn_client.h>
#include <webui/WContainerWidget.h>
#include <webui/WServer.h>
#include <webui/WText.h>

QmvPlaceholderApp::QmvPlaceholderApp(const webui::WEnvironment& environment, const varn_client& core)
    : webui::WApplication(environment) {
  if (environment.internalPath() == "/closeserver" && QmvLocalRequest::IsLocalMachine(environment)) {
    // From one of the server's own threads stop() returns at once; no page is built.
    HostState().WithRunningServer([](webui::WServer& server) { server.stop(); });
    return;
  }
  const std::string message = core._loc(kMessage);
  setTitle(message);
  root()->addNew<webui::WText>(message, webui::TextFormat::Plain)->setObjectName("qmv_placeholder");
}
