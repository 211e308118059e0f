#pragma once
// The settings of one e-invoice converter of a job ("Facturae"): its name (editable: a new
// name changes the converter's "name" parameter, not the instance name that keys the job's
// list), its source and its filter. "Aceptar" hands the values to the converter and puts its
// configuration text into the job at the instance's name; the output page then saves the job.

#include <webui/WDialog.h>

#include <string>

class C_Varnex_Job;
class CPanelBM;
class IVarn_converter;
namespace webui {
class WComboBox;
class WLineEdit;
}  // namespace webui

class qmv_conv_facturae_cfg : public webui::WDialog {
 public:
  explicit qmv_conv_facturae_cfg(const std::string& title);
  ~qmv_conv_facturae_cfg() override;

  // True when the dialog was closed with "Aceptar".
  bool ShowDialog();
  void handle_clicked_ok();
  void dialogDone(webui::DialogCode code);

  C_Varnex_Job* job = nullptr;
  CPanelBM* node = nullptr;
  IVarn_converter* converter = nullptr;

 private:
  webui::WLineEdit* name_ = nullptr;
  webui::WComboBox* source_ = nullptr;
  webui::WComboBox* source_filters_ = nullptr;
};
