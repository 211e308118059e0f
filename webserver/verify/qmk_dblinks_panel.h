#pragma once
// The workspace's side panel of the job's database links, held through this base: the
// database-link form of webserver/fields registers its factory at start
// (qmk_register_dblinks_panel); without one the base shows "Panel no disponible.".

#include "qmk_side_panel.h"

#include <functional>
#include <memory>
#include <string>

class qmk_imagew_canvas;

class qmk_dblinks_panel : public qmk_side_panel {
 public:
  using qmk_side_panel::set_current;
  qmk_dblinks_panel() : qmk_side_panel("qmv_xdblinksform") {}
  virtual void set_viewer(qmk_imagew_canvas* canvas) { viewer = canvas; }
  // Shows the record of the link `link` for the document and page; 1.
  virtual int set_current(const std::string& link, webui::WWidget* container, C_Varnex_Batch* batch,
                          varn_item* document, varn_item* page);
  // Text the user selected on the page, for the focused editor.
  virtual void handle_text_selected(const std::string&) {}

  qmk_imagew_canvas* viewer = nullptr;
};

using qmk_dblinks_panel_factory = std::function<std::unique_ptr<qmk_dblinks_panel>()>;

// Registers the factory (once at start-up, before serving).
void qmk_register_dblinks_panel(qmk_dblinks_panel_factory factory);
// A new panel: the registered factory's, or the base.
std::unique_ptr<qmk_dblinks_panel> qmk_create_dblinks_panel();
