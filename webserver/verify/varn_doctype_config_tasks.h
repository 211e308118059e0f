#pragma once
// The document-type task list of template configuration (a placeholder until the side panels are built).

#include "qmk_side_panel.h"

#include <webui/Signal.h>

class varn_doctype_config_tasks : public qmk_side_panel {
 public:
  explicit varn_doctype_config_tasks(C_Varnex_Batch* on_batch) : qmk_side_panel("varn_doctype_config_tasks") {
    batch = on_batch;
  }
  // A task ("**searchsdlg**", ...) or a document type id.
  webui::Signal<std::string>& selected() { return selected_; }

 private:
  webui::Signal<std::string> selected_;
};
