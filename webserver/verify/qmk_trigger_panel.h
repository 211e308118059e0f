#pragma once
// The trigger panel of the workspace's side column (a placeholder until the side panels are built).

#include "qmk_side_panel.h"

#include <webui/Signal.h>

class C_Varnex_Shared_Type;
class qmk_imagew_canvas;
class qmk_indexview_app;

class qmk_trigger_panel : public qmk_side_panel {
 public:
  using qmk_side_panel::set_current;
  qmk_trigger_panel() : qmk_side_panel("qmk_trigger_panel") {}
  void set_current(qmk_indexview_app* screen, C_Varnex_Batch* batch, qmk_imagew_canvas* canvas, varn_item* document,
                   varn_item* page, webui::WContainerWidget* view, C_Varnex_Shared_Type* type,
                   const std::string& field);
  webui::Signal<>& reprocess() { return reprocess_; }

 private:
  webui::Signal<> reprocess_;
};
