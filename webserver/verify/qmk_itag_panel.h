#pragma once
// The Zaredor-Udu panel of the workspace's side column (a placeholder until the side panels are built).

#include "qmk_side_panel.h"

#include <webui/Signal.h>

class qmk_indexview_app;

class qmk_itag_panel : public qmk_side_panel {
 public:
  using qmk_side_panel::set_current;
  qmk_itag_panel() : qmk_side_panel("qmk_itag_panel") {}
  void set_current(qmk_indexview_app* screen, const std::string& field, webui::WContainerWidget* view,
                   C_Varnex_Batch* batch, varn_item* document, varn_item* page);
};
