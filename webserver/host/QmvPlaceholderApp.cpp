#include "QmvPlaceholderApp.h"

#include <core/varn_client.h>
#include <webui/WContainerWidget.h>
#include <webui/WText.h>

QmvPlaceholderApp::QmvPlaceholderApp(const webui::WEnvironment& environment, const varn_client& core)
    : webui::WApplication(environment) {
  const std::string message = core._loc(kMessage);
  setTitle(message);
  root()->addNew<webui::WText>(message, webui::TextFormat::Plain)->setObjectName("qmv_placeholder");
}
