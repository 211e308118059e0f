#pragma once
// The sample page of a document type on an image canvas with the capture zones of its
// fields drawn over it (nothing for a type without a sample page); the opener gives the title.

#include <webui/WDialog.h>

#include <string>

class C_Varnex_Job;
class C_Varnex_Shared_Type;

namespace webui {
class WVBoxLayout;
}

class qmk_dlg_viewdoctype : public webui::WDialog {
 public:
  explicit qmk_dlg_viewdoctype(const std::string& title);

  // Runs the viewer modally: 1 when closed with "Cerrar", 0 with Escape.
  int show(C_Varnex_Job* job, const std::string& type_guid);

 private:
  void AddSamplePage(webui::WVBoxLayout& layout, C_Varnex_Job& job, C_Varnex_Shared_Type& type);
};
