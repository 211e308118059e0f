#pragma once
// The settings of one file transfer output module of a job ("Configuración salida FTP"): its
// name (read-only), source and filter, the FTP server (host, port, passive mode, user,
// password) and the destination names, with a connection test of the typed values. "Aceptar"
// hands every value to the module and puts its configuration text into the job at the
// instance's name; the output page then saves the job. The password field starts empty and
// an empty field keeps the stored password; the password is shown nowhere and logged nowhere.

#include "qmk_out_module_cfg.h"

#include <string>

class qmk_out_ftp_cfg : public qmk_out_module_cfg {
 public:
  explicit qmk_out_ftp_cfg(const std::string& title);
  ~qmk_out_ftp_cfg() override;

  void handle_clicked_test() override;

 private:
  std::string Rows() const override;
  void FillForm(webui::WTemplate* form) override;
  void SetParameters() override;
  void ShowTestResult(int result, const std::string& host, const std::string& error);

  webui::WLineEdit* port_ = nullptr;
  webui::WComboBox* pasive_ = nullptr;
  webui::WLineEdit* main_path_ = nullptr;
  webui::WLineEdit* dir_ = nullptr;
  webui::WLineEdit* file_ = nullptr;
  webui::WLineEdit* extension_ = nullptr;
};
