/*
 * Replaces whatever the session shows with a centred panel holding a title, a message and, if
 * wanted, one button. Show empties the page and deletes the open screens before it builds the
 * panel, and FollowButton later leads the user away from it.
 */
#include "qmk_error_screen.h"

#include "qmk_app.h"
#include "qmk_loc.h"
#include "qmk_redirect.h"

#include <core/util/StaticFileUrl.h>
#include <webui/WContainerWidget.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

namespace {

// Leaves by one of two ways: a redirect sends the browser to the path, while the other way sets
// the internal path and opens the matching screen within the same session. An empty target means
// "/".
void FollowButton(qmk_app& app, const std::string& target, bool redirect) {
  app.root()->clear();
  const std::string path = target.empty() ? std::string("/") : target;
  if (redirect) {
    qmk_redirect(app, path);
    return;
  }
  app.setInternalPath(path, false);
  app.OpenCurrentApp("", "");
}

}  // namespace

void qmk_error_screen::Show(const std::string& title, const std::string& message, const std::string& target,
                            const std::string& button_text, int show_button, int redirect) {
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  app->root()->clear();
  app->DeleteScreens();
  for (const char* sheet : {"qmv/qmv_styles_v1.css", "resources/everywidget.css"})
    app->useStyleSheet(webui::WLink(url_addLastVersionToFile(sheet, app->GetInstallationFolder())), "all");
  app->root()->setStyleClass("maindiv_welcome_cloud");

  auto panel = std::make_unique<webui::WPanel>();
  panel->addStyleClass("maindiv_centered_cloud");
  panel->setTitle(title);
  panel->setObjectName("qmk_error_screen");
  auto container = std::make_unique<webui::WContainerWidget>();
  container->setStyleClass("centered");
  container->addNew<webui::WText>("<br/><br/><br/><br/>" + message + "<br/><br/>", webui::TextFormat::XHTML)
      ->setObjectName("qmk_error_message");
  if (show_button) {
    auto* button = container->addNew<webui::WPushButton>(button_text.empty() ? qmk_loc(*app, "Volver") : button_text);
    button->setInline(false);
    button->setStyleClass("centered btn-info");
    button->setObjectName("qmk_error_button");
    // The target is captured by value, since the caller's string may be gone by the time the user
    // clicks.
    button->clicked().connect([app, target, redirect] { FollowButton(*app, target, redirect != 0); });
  }
  panel->setCentralWidget(std::move(container));
  app->root()->addWidget(std::move(panel));
}
