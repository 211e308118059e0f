#pragma once
// The master-key panel of the workspace's side column (a placeholder until the side panels are built).

#include "qmk_side_panel_placeholder.h"

#include <webui/Signal.h>

class qmk_indexview_app;

class qmk_master_panel : public qmk_side_panel_placeholder {
 public:
  qmk_master_panel() : qmk_side_panel_placeholder("qmk_master_panel") {}
  void set_current(qmk_indexview_app* screen, const std::string& field, webui::WContainerWidget* container,
                   C_Varnex_Batch* batch, varn_item* document, varn_item* page);
  webui::Signal<>& reprocess() { return reprocess_; }

 private:
  webui::Signal<> reprocess_;
};
