/*
 * Connects the shipped classes to the names they are made by. Register gives the running program a
 * factory per name, and List writes the identifiers to a settings file; neither does the other's
 * work.
 */
#include "ShippedComponents.h"

#include "InstalledComponents.h"
#include "OutputComponentRegistry.h"
#include "qmv_conv_facturae.h"
#include "varn_out_ftp.h"
#include "varn_out_mfiles.h"

#include <common/CSettingsFile.h>

namespace ShippedComponents {

void Register() {
  // Both names lead to the same class, so a component can be asked for by kind or by identifier.
  for (const char* name : {varn_out_ftp::kKind, kFtpProgId})
    OutputComponentRegistry::RegisterModule(name, [](varn_client& client) -> std::unique_ptr<IVarn_outmod> {
      return std::make_unique<varn_out_ftp>(client);
    });
  for (const char* name : {varn_out_mfiles::kKind, kMFilesProgId})
    OutputComponentRegistry::RegisterModule(name, [](varn_client& client) -> std::unique_ptr<IVarn_outmod> {
      return std::make_unique<varn_out_mfiles>(client);
    });
  for (const char* name : {qmv_conv_facturae::kKind, kFacturaeProgId})
    OutputComponentRegistry::RegisterConverter(
        name, [](varn_client&) -> std::unique_ptr<IVarn_converter> { return std::make_unique<qmv_conv_facturae>(); });
}

bool List(const std::string& settings_file) {
  // The three entries go through one Update, whose result is the answer.
  return CSettingsFile(settings_file).Update([](CSettingsFile& file) {
    // The display name becomes the key and the identifier its value: "Servidor FTP" holds
    // "VarnOutput.Ftp".
    file.SetValue(std::string(InstalledComponents::kModuleKey) + "\\" + kFtpKey, "", {REG_SZ, kFtpProgId});
    file.SetValue(std::string(InstalledComponents::kModuleKey) + "\\" + kMFilesKey, "", {REG_SZ, kMFilesProgId});
    file.SetValue(std::string(InstalledComponents::kConverterKey) + "\\" + kFacturaeKey, "", {REG_SZ, kFacturaeProgId});
  });
}

}  // namespace ShippedComponents
