#pragma once
// What the entity-users and user-entities dialogs share: the available list on the left, the
// assigned list on the right, the four move buttons between them (the selection or every row,
// each way) enabled by what can move, "Aceptar" (or Enter) to save and "Cancelar". Moves change
// only the dialog until the save succeeds; the dialog deletes itself when it closes.

#include "varn_single_list.h"

#include <webui/Signal.h>
#include <webui/WDialog.h>

#include <array>
#include <memory>
#include <string>

namespace webui {
class WBoxLayout;
class WContainerWidget;
class WPushButton;
}  // namespace webui

class qmk_dlg_move_lists : public webui::WDialog {
 public:
  webui::Signal<>& saved() { return saved_; }

  void UpdateButtons();
  void MoveToAssigned() { Move(*available_, *assigned_, false); }
  void MoveToAvailable() { Move(*assigned_, *available_, false); }
  void MoveAllToAssigned() { Move(*available_, *assigned_, true); }
  void MoveAllToAvailable() { Move(*assigned_, *available_, true); }
  void handleFinish();

 protected:
  qmk_dlg_move_lists(const std::string& title, std::unique_ptr<varn_single_list> available,
                     std::unique_ptr<varn_single_list> assigned);
  ~qmk_dlg_move_lists() override;

  // The lists' views with the move buttons between them, each view `width` wide (and the
  // available one `height` high), into `row`; the footer and the wiring. The lists are filled
  // after it.
  void BuildLists(webui::WBoxLayout& row, int width, int height);
  // Stores the assigned list; true when it was stored (the dialog then closes).
  virtual bool Save() = 0;
  // True while the buttons keep their state whatever the lists hold.
  virtual bool ButtonsFrozen() const { return false; }
  // Enables or disables both lists and the four buttons at once.
  void SetListsEnabled(bool enabled);

  std::unique_ptr<varn_single_list> available_;
  std::unique_ptr<varn_single_list> assigned_;

 private:
  void Move(varn_single_list& from, varn_single_list& to, bool all);
  void SaveAndClose();
  std::unique_ptr<webui::WContainerWidget> MoveButtons();

  // Right, left, all right, all left.
  std::array<webui::WPushButton*, 4> moves_{};
  webui::Signal<> saved_;
};
