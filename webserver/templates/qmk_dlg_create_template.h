#pragma once
// "Crear nueva plantilla": a new data template from a name, a schema file of the program's
// schema folder and a description. The core refuses what it cannot store; the dialog then
// shows the reason and keeps the entries. The copy section is shown disabled.

#include <webui/WDialog.h>

#include <string>

namespace webui {
class WComboBox;
class WLineEdit;
class WPushButton;
class WTemplate;
class WTextArea;
}  // namespace webui

class qmk_dlg_create_template : public webui::WDialog {
 public:
  qmk_dlg_create_template(const std::string& title, const std::string& program_folder);
  ~qmk_dlg_create_template() override;

  // Runs the dialog; true when a template was created.
  bool ShowDialog();
  void handleOk();

 private:
  std::string program_folder_;
  webui::WTemplate* form_ = nullptr;
  webui::WLineEdit* name_ = nullptr;
  webui::WComboBox* xsd_ = nullptr;
  webui::WTextArea* description_ = nullptr;
  webui::WComboBox* copyfrom_ = nullptr;
  webui::WPushButton* create_ = nullptr;
  webui::WPushButton* help_ = nullptr;
  webui::WPushButton* cancel_ = nullptr;
};
