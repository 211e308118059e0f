/*
 * Builds one translated text widget for two uses: added to a layout beside what it holds, or alone
 * on the page.
 */
#include "qmk_screen_missing.h"

#include "qmk_app.h"
#include "qmk_loc.h"

#include <webui/WContainerWidget.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

namespace {

std::unique_ptr<webui::WText> MissingText(const qmk_app& app) {
  auto text = std::make_unique<webui::WText>(qmk_loc(app, kScreenMissingText), webui::TextFormat::Plain);
  text->setObjectName("qmk_screen_missing");
  return text;
}

}  // namespace

void qmk_add_screen_missing(qmk_app& app, webui::WVBoxLayout* layout) { layout->addWidget(MissingText(app)); }

void qmk_show_screen_missing(qmk_app& app) {
  // The root is emptied first, or the text would join the old page instead of replacing it.
  app.root()->clear();
  app.root()->addWidget(MissingText(app));
}
