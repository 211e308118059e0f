/*
 * Empties the page and the session's kept screens, then builds one centred panel in their place.
 * The application, the page host and the core client are three views of the same session object,
 * and all are looked up before anything is changed. The button's click clears the page again and
 * leaves the way onward to the host.
 */
#include "qmk_error_screen.h"

#include "qmk_loc_current.h"
#include "qmk_page_host.h"

#include <core/client/varn_client.h>
#include <core/util/StaticFileUrl.h>

#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

void qmk_error_screen::Show(const std::string& title, const std::string& message, const std::string& target,
                            const std::string& button_text, int show_button, int redirect) {
  webui::WApplication* app = webui::WApplication::instance();
  qmk_page_host* host = qmk_page_host::current();
  const auto* client = dynamic_cast<const varn_client*>(app);
  // Without a complete session nothing is shown and the page stays as it was.
  if (!app || !host || !client) return;
  app->root()->clear();
  host->DeleteScreens();
  for (const char* sheet : {"qmv/qmv_styles_v1.css", "resources/everywidget.css"})
    app->useStyleSheet(webui::WLink(url_addLastVersionToFile(sheet, client->GetInstallationFolder())), "all");
  app->root()->setStyleClass("maindiv_welcome_cloud");

  auto panel = std::make_unique<webui::WPanel>();
  panel->addStyleClass("maindiv_centered_cloud");
  panel->setTitle(title);
  panel->setObjectName("qmk_error_screen");
  auto container = std::make_unique<webui::WContainerWidget>();
  container->setStyleClass("centered");
  // The message goes into the markup as it is, so a caller with plain text has to escape
  // characters such as "<" and "&" first.
  container->addNew<webui::WText>("<br/><br/><br/><br/>" + message + "<br/><br/>", webui::TextFormat::XHTML)
      ->setObjectName("qmk_error_message");
  if (show_button) {
    auto* button = container->addNew<webui::WPushButton>(button_text.empty() ? qmk_loc_current("Volver") : button_text);
    button->setInline(false);
    button->setStyleClass("centered btn-info");
    button->setObjectName("qmk_error_button");
    // The values are captured by copy, and this object is not captured at all, because it may be
    // gone long before the click.
    button->clicked().connect([app, host, target, redirect] {
      app->root()->clear();
      host->FollowPath(target.empty() ? std::string("/") : target, redirect != 0);
    });
  }
  panel->setCentralWidget(std::move(container));
  app->root()->addWidget(std::move(panel));
}
