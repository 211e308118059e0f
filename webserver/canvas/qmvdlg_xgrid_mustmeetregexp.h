#pragma once
// The expression a capture table's rows must meet, as the column menu edits it: the
// expression, whether a row that does not meet it is deleted, whether the column is then
// ignored, and whether whole lines are read instead of words. The opener sets the four
// values and calls ShowDialog: true on "Aceptar" (or Enter) with the entries in the values
// (a flag other than 1 reads as unchecked and comes back 0), false on "Cancelar" with them
// unchanged. The expression is not checked. Escape does nothing.

#include <webui/WDialog.h>

#include <string>

namespace webui {
class WCheckBox;
class WLineEdit;
class WTemplate;
}  // namespace webui

class qmvdlg_xgrid_mustmeetregexp : public webui::WDialog {
 public:
  explicit qmvdlg_xgrid_mustmeetregexp(const std::string& title);
  ~qmvdlg_xgrid_mustmeetregexp() override;

  bool ShowDialog();
  void handleOk();

  std::string regexp;
  int ifnotfounddelete = 0;
  int ifnotfoundignore = 0;
  int fullline = 0;

 private:
  webui::WCheckBox* AddFlag(const char* variable, const char* caption, int value);

  webui::WLineEdit* edit_ = nullptr;
  webui::WCheckBox* delete_row_ = nullptr;
  webui::WCheckBox* ignore_column_ = nullptr;
  webui::WCheckBox* full_line_ = nullptr;
  webui::WTemplate* form_ = nullptr;
};
