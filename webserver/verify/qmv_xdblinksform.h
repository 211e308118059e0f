#pragma once
// The database-link form of the workspace's side column (a placeholder until the field properties are built).

#include "qmk_side_panel.h"

#include <webui/Signal.h>

class qmk_imagew_canvas;

class qmv_xdblinksform : public qmk_side_panel {
 public:
  using qmk_side_panel::set_current;
  qmv_xdblinksform() : qmk_side_panel("qmv_xdblinksform") {}
  void set_viewer(qmk_imagew_canvas* canvas) { viewer = canvas; }
  void set_current(const std::string& link, webui::WWidget* container, C_Varnex_Batch* batch, varn_item* document,
                   varn_item* page);

  qmk_imagew_canvas* viewer = nullptr;
};
