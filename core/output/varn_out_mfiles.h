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
// kept in the configuration text sealed with the installation's key (SealedPassword).
// "SAVECONFIGNOW", which the settings dialog sets last with the vault's name, is kept last in the
// configuration text.

#include "ComponentParameters.h"
#include "OutputComponents.h"
#include "SealedPassword.h"

#include <optional>
#include <vector>

class varn_client;

class varn_out_mfiles : public IVarn_outmod {
 public:
  static constexpr const char* kKind = "varn_out_mfiles";

  explicit varn_out_mfiles(varn_client& client);

  long LoadConfiguration(const std::string& configuration) override;
  // Throws when the password cannot be sealed.
  std::string GetConfiguration() override;
  std::string InstanceName() override { return parameters_.Get("name"); }
  // "password" gives the opened password; throws when the stored one cannot be opened.
  std::string GetParameter(const std::string& name) override;
  bool SetParameter(const std::string& name, const std::string& value) override;
  std::string Icon() override;
  std::string GetInformation(const std::string& name) override;
  bool Export(C_Varnex_Batch& batch, const std::vector<ExportDocument>& documents, ExportReport& report) override;

 private:
  ComponentParameters parameters_;
  SealedPassword password_;
  std::vector<std::string> rows_;
  std::optional<std::string> save_now_;
};
