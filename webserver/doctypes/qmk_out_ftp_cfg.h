#pragma once
// The settings of one file transfer output module of a job ("Configuración salida FTP"): its
// name (read-only), source and filter, the FTP server (host, port, passive mode, user,
// password) and the destination names, with a connection test of the typed values. "Aceptar"
// hands every value to the module and puts its configuration text into the job at the
// instance's name; the output page then saves the job. The password field starts empty and
// an empty field keeps the stored password; the password is shown nowhere and logged nowhere.

#include <webui/WDialog.h>

#include <string>

class C_Varnex_Job;
class CPanelBM;
class IVarn_outmod;
namespace webui {
class WComboBox;
class WLineEdit;
class WPushButton;
class WTemplate;
}  // namespace webui

class qmk_out_ftp_cfg : public webui::WDialog {
 public:
  explicit qmk_out_ftp_cfg(const std::string& title);
  ~qmk_out_ftp_cfg() override;

  // True when the dialog was closed with "Aceptar".
  bool ShowDialog();
  void handle_clicked_ok();
  void handle_clicked_test();
  void dialogDone(webui::DialogCode code);

  C_Varnex_Job* job = nullptr;
  CPanelBM* node = nullptr;
  IVarn_outmod* module = nullptr;

 private:
  void AddFooter();
  void FillForm(webui::WTemplate* form);
  void ShowTestResult(int result, const std::string& host, const std::string& error);

  webui::WLineEdit* name_ = nullptr;
  webui::WComboBox* source_ = nullptr;
  webui::WComboBox* source_filters_ = nullptr;
  webui::WLineEdit* host_ = nullptr;
  webui::WLineEdit* port_ = nullptr;
  webui::WComboBox* pasive_ = nullptr;
  webui::WLineEdit* username_ = nullptr;
  webui::WLineEdit* password_ = nullptr;
  webui::WLineEdit* main_path_ = nullptr;
  webui::WLineEdit* dir_ = nullptr;
  webui::WLineEdit* file_ = nullptr;
  webui::WLineEdit* extension_ = nullptr;
};
