#pragma once
// The reference of the text variables (read only): the user copies a variable's name into a
// setting by hand. Its only button, "Cerrar", rejects it.

#include "qmk_table_wizvars.h"

#include <webui/WDialog.h>

#include <string>

class qmk_dlg_var_wiz : public webui::WDialog {
 public:
  explicit qmk_dlg_var_wiz(const std::string& title);
  ~qmk_dlg_var_wiz() override;

  // Both texts are kept for callers. True only when accepted, which "Cerrar" never does.
  bool ShowDialog(const std::string& unused1, const std::string& unused2);

 private:
  qmk_table_wizvars table_;
};
