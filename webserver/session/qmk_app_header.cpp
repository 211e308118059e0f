// qmk_app: the header bar above the dispatched screens.
#include "qmk_app.h"

#include <core/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WText.h>

// Placeholder until the header bar with its menus exists: the signed-in user's name.
std::unique_ptr<webui::WWidget> qmk_app::headerDisplay(const std::string& /*path*/) {
  auto header = std::make_unique<webui::WContainerWidget>();
  header->setObjectName("qmk_header");
  header->setStyleClass("qmk_header");
  header->addNew<webui::WText>(has_user() ? user().get_username() : std::string(), webui::TextFormat::Plain);
  return header;
}
