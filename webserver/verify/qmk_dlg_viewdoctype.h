#pragma once
// The sample page of a document type on an image canvas with the capture zones of its
// fields drawn over it; the opener gives the title.

#include <webui/WDialog.h>

#include <string>

class C_Varnex_Job;

class qmk_dlg_viewdoctype : public webui::WDialog {
 public:
  explicit qmk_dlg_viewdoctype(const std::string& title);

  // Runs the viewer modally: 1 when closed with "Cerrar", 0 with Escape.
  int show(C_Varnex_Job* job, const std::string& type_guid);
};
