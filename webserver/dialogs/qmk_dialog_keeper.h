#pragma once
// Owns the non-modal dialogs that other sessions' messages open (instant messages, batch
// requests) until their own buttons close them.

#include <memory>
#include <vector>

namespace webui {
class WDialog;
}

class qmk_dialog_keeper {
 public:
  qmk_dialog_keeper();
  ~qmk_dialog_keeper();

  void Keep(std::unique_ptr<webui::WDialog> dialog);
  // Destroys the dialog (at the end of the current event when called from one of its slots).
  void Drop(webui::WDialog* dialog);

 private:
  std::vector<std::unique_ptr<webui::WDialog>> dialogs_;
};
