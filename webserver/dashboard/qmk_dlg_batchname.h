#pragma once
// The dialog that asks for the name of a new batch when its job lets users name batches:
// the name field checked against the job's pattern while the user types, the job's help
// under it, OK enabled only for a valid name.

#include <webui/WDialog.h>

#include <optional>
#include <string>

namespace webui {
class WLineEdit;
class WPushButton;
class WText;
}  // namespace webui

class qmk_dlg_batchname : public webui::WDialog {
 public:
  // Texts already translated.
  qmk_dlg_batchname(const std::string& title, const std::string& pattern, const std::string& help,
                    const std::string& ok_text, const std::string& cancel_text);

  // Runs the dialog; the name when OK was pressed on a valid name.
  std::optional<std::string> AskName();

  void handle_batchname_keyup();
  void handle_batchname_ok();

 private:
  webui::WLineEdit* name_edit_ = nullptr;
  webui::WText* help_ = nullptr;
  webui::WPushButton* ok_ = nullptr;
};
