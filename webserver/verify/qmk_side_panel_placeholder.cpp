/*
 * Builds a container with one line of plain text, named after the panel, and stores for derived
 * panels the pointers and field they hand to Remember.
 */
#include "qmk_side_panel_placeholder.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <webui/WContainerWidget.h>
#include <webui/WText.h>

qmk_side_panel_placeholder::qmk_side_panel_placeholder(std::string name) : name_(std::move(name)) {}

qmk_side_panel_placeholder::~qmk_side_panel_placeholder() = default;

std::unique_ptr<webui::WContainerWidget> qmk_side_panel_placeholder::create_view() {
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setObjectName(name_);
  view->addNew<webui::WText>(qmk_loc_current("Panel no disponible."), webui::TextFormat::Plain);
  return view;
}

std::unique_ptr<webui::WContainerWidget> qmk_side_panel_placeholder::CreateView() { return create_view(); }

// The pointers are kept without ownership, so they are usable only while the caller's objects
// live; a null replaces the previous value.
void qmk_side_panel_placeholder::Remember(C_Varnex_Batch* new_batch, varn_item* new_document, varn_item* new_page,
                                          const std::string& new_field) {
  batch = new_batch;
  document = new_document;
  page = new_page;
  field = new_field;
}
