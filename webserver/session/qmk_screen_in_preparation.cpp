/*
 * Builds a container with a translated heading and notice, then moves it into the layout, which
 * owns it from then on. The returned pointer is for adding to the view, not for deleting it. Plain
 * format keeps markup in a title from being interpreted.
 */
#include "qmk_screen_in_preparation.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <webui/WContainerWidget.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

webui::WContainerWidget* qmk_add_screen_in_preparation(webui::WVBoxLayout* layout, const std::string& title) {
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName("qmk_screen_in_preparation");
  auto* heading = view->addNew<webui::WText>(qmk_loc_current(title), webui::TextFormat::Plain);
  heading->setObjectName("qmk_screen_title");
  heading->setStyleClass("h3");
  heading->setInline(false);
  auto* text = view->addNew<webui::WText>(qmk_loc_current(kScreenInPreparationText), webui::TextFormat::Plain);
  text->setObjectName("qmk_screen_text");
  text->setInline(false);
  return layout->addWidget(std::move(view));
}
