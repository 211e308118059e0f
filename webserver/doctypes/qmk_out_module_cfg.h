#pragma once
// The frame that the settings dialogs of output modules share: the footer (the connection
// button, "Aceptar", "Cancelar"), the module loaded from its configuration text in the job and
// the form placed in the dialog, and "Aceptar", which hands the form's values to the module and
// puts its configuration text into the job at the instance's name (the output page then saves
// the job). A failing module call shows the error and leaves the dialog open.

#include <webui/WDialog.h>

#include <string>

class C_Varnex_Job;
class CPanelBM;
class IVarn_outmod;
namespace webui {
class WComboBox;
class WLineEdit;
class WTemplate;
}  // namespace webui

class qmk_out_module_cfg : public webui::WDialog {
 public:
  // True when the dialog was closed with "Aceptar".
  bool ShowDialog();
  void handle_clicked_ok();
  virtual void handle_clicked_test() = 0;
  void dialogDone(webui::DialogCode code);

  C_Varnex_Job* job = nullptr;
  CPanelBM* node = nullptr;
  IVarn_outmod* module = nullptr;

 protected:
  // What tells one dialog from another: the class named in the trace ("<class>::<method>"),
  // the prefix of the object names ("<prefix>_form", "<prefix>_test", "<prefix>_ok",
  // "<prefix>_cancel") and the connection button's caption (translated).
  struct Frame {
    const char* class_name;
    const char* prefix;
    const char* test_caption;
  };

  qmk_out_module_cfg(const std::string& title, const Frame& frame);

  // The form's rows (qmk_output_cfg_form::Row, Heading).
  virtual std::string Rows() const = 0;
  // Binds the form's labels and widgets from the module's parameters.
  virtual void FillForm(webui::WTemplate* form) = 0;
  // Hands every value of the form to the module; it may throw (the module's calls do).
  virtual void SetParameters() = 0;
  void Trace(const char* method) const;

  webui::WLineEdit* name_ = nullptr;
  webui::WComboBox* source_ = nullptr;
  webui::WComboBox* source_filters_ = nullptr;
  webui::WLineEdit* host_ = nullptr;
  webui::WLineEdit* username_ = nullptr;
  webui::WLineEdit* password_ = nullptr;

 private:
  void AddFooter();

  Frame frame_;
};
