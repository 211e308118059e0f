/*
 * Builds the pieces the account pages have in common and returns the panel and fields as owning
 * pointers, which the calling page places in its own widget tree. The panel function also changes
 * the session's root and style sheets, so it is called when a page is being built. The message and
 * sign-in helpers act later, on a page already shown.
 */
#include "qmk_account_panel.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_redirect.h>

#include <common/CFileVersionInfo.h>
#include <core/db/qmk_db.h>
#include <core/util/HtmlText.h>
#include <core/util/StaticFileUrl.h>
#include <webui/WColor.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WLengthValidator.h>
#include <webui/WLineEdit.h>
#include <webui/WPanel.h>
#include <webui/WText.h>

namespace {

// The text is encoded as a whole after joining, so markup characters in the instance title show up
// as text. Without version information the "v" is left out along with the number.
std::string PanelTitle(qmk_app& app) {
  std::string instance;
  qmk_db(app.client()).qmv_sys_get_param("qmv_instance_title", instance, "");
  CFileVersionInfo version;
  const std::string version_text = version.CreateForModule() ? "v" + version.GetFileVersion() : std::string();
  return "<strong>" + _htmlenc(qmk_loc(app, "Bienvenido a") + " " + instance + " " + version_text) + "</strong>";
}

}  // namespace

std::unique_ptr<webui::WPanel> qmk_account_panel(qmk_app& app) {
  for (const char* sheet : {"qmv/qmv_styles_v1.css", "resources/everywidget.css"})
    app.useStyleSheet(webui::WLink(url_addLastVersionToFile(sheet, app.GetInstallationFolder())), "all");
  app.root()->setStyleClass("maindiv_welcome_cloud");
  auto panel = std::make_unique<webui::WPanel>();
  panel->setStyleClass("maindiv_centered_cloud");
  panel->setTitle(PanelTitle(app));
  return panel;
}

std::unique_ptr<webui::WLineEdit> qmk_account_field(const std::string& object_name) {
  auto field = std::make_unique<webui::WLineEdit>();
  field->setValidator(std::make_shared<webui::WLengthValidator>(1, 50));
  field->setObjectName(object_name);
  return field;
}

std::unique_ptr<webui::WLineEdit> qmk_account_password_field(const std::string& object_name,
                                                             const std::string& placeholder) {
  // Starts from the ordinary field, so a change to its length limits applies to passwords too.
  auto field = qmk_account_field(object_name);
  field->setPlaceholderText(placeholder);
  field->setEchoMode(webui::EchoMode::Password);
  field->setAutoComplete(false);
  return field;
}

void qmk_account_message(webui::WText& info, const std::string& text) {
  info.setText(text);
  info.decorationStyle().setForegroundColor(webui::WColor("red"));
}

// Clearing the root removes the page's widgets, so a page must not use its widget pointers after
// this call.
void qmk_account_go_to_login(qmk_app& app) {
  app.root()->clear();
  qmk_redirect(app, "/");
}
