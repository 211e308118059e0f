#pragma once
// The document management output module (kind "varn_out_mfiles"): the connection to an M-FILES
// server (host, kind of credentials, user, password, domain, protocol sequence, endpoint,
// anonymous connection), the destination (vault, object type, object class), the export
// options and the property table: per class and property the value to export and whether it
// is exported, under "<class text>|<aspect>|<label>" (MFilesRowNames), with the ordered row
// list reached through "internal_fieldsOrder_reset", "internal_fieldsOrder_add",
// "internal_fieldsOrder_count" and "internal_fieldsOrderVal_<n>".
//
// The server's client exists only for another operating system: an export here writes a report
// line saying that the server cannot be reached from this system and fails. The password is
// sealed in the configuration text (ParameterListModule). The row list and "SAVECONFIGNOW",
// which the settings dialog sets last with the vault's name, are kept apart from the parameter
// list and written after it, "SAVECONFIGNOW" last.

#include "ParameterListModule.h"

#include <optional>
#include <vector>

class varn_client;

class varn_out_mfiles : public ParameterListModule {
 public:
  static constexpr const char* kKind = "varn_out_mfiles";

  explicit varn_out_mfiles(varn_client& client);

  long LoadConfiguration(const std::string& configuration) override;
  // Throws when the password cannot be sealed.
  std::string GetConfiguration() override;
  std::string GetParameter(const std::string& name) override;
  bool SetParameter(const std::string& name, const std::string& value) override;
  std::string Icon() override;
  bool Export(C_Varnex_Batch& batch, const std::vector<ExportDocument>& documents, ExportReport& report) override;

 private:
  std::vector<std::string> rows_;
  std::optional<std::string> save_now_;
};
