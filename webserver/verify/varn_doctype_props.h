#pragma once
// The document-type properties panel of template configuration (a placeholder until the side panels are built).

#include "qmk_side_panel.h"

#include <webui/Signal.h>

class varn_doctype_props : public qmk_side_panel {
 public:
  explicit varn_doctype_props(C_Varnex_Batch* on_batch) : qmk_side_panel("varn_doctype_props") { batch = on_batch; }
  webui::Signal<>& typeUpdated() { return type_updated_; }
  webui::Signal<>& typeUpdatedReprocess() { return type_updated_reprocess_; }
  webui::Signal<>& refineTypeByText() { return refine_type_by_text_; }

 private:
  webui::Signal<> type_updated_;
  webui::Signal<> type_updated_reprocess_;
  webui::Signal<> refine_type_by_text_;
};
