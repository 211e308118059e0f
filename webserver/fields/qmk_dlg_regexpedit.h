#pragma once
// A one-line editor of a regular expression: the caller sets `regexp`, ShowDialog returns true
// on "Aceptar" (or Enter) with the edited text in `regexp`; the text is not checked.

#include <webui/WDialog.h>

#include <string>

namespace webui {
class WLineEdit;
}

class qmk_dlg_regexpedit : public webui::WDialog {
 public:
  explicit qmk_dlg_regexpedit(const std::string& title);
  ~qmk_dlg_regexpedit() override;

  bool ShowDialog();
  void handleOk();

  std::string regexp;

 private:
  webui::WLineEdit* edit_ = nullptr;
};
