#pragma once
// The dialog in which an administrator creates an entity (an empty entity given) or changes
// one (its id may change too): id, name and an optional description; the confirm button is
// enabled while the id and the name are not empty. A save the core refuses shows its reason
// and keeps the dialog; a saved one is logged, then saved() tells the caller.

#include <core/client/varn_patterns_man.h>

#include <webui/Signal.h>
#include <webui/WDialog.h>

#include <string>

namespace webui {
class WLineEdit;
class WPushButton;
}  // namespace webui

class wdlg_create_edit_entity : public webui::WDialog {
 public:
  wdlg_create_edit_entity(const std::string& title, const varn_entity& entity);

  bool ShowDialog();
  void CheckFields();
  void saveEntity();
  void handleFinish();

  webui::Signal<>& saved() { return saved_; }

 private:
  bool Editing() const { return !previous_.id.empty(); }

  varn_entity previous_;
  webui::WLineEdit* id_ = nullptr;
  webui::WLineEdit* name_ = nullptr;
  webui::WLineEdit* description_ = nullptr;
  webui::WPushButton* confirm_ = nullptr;
  webui::Signal<> saved_;
};
