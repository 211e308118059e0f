#pragma once
// The output components that ship with the core: the file transfer output module
// ("varn_out_ftp", shown as "Servidor FTP"), the document management output module
// ("varn_out_mfiles", shown as "M-FILES") and the e-invoice converter ("qmv_conv_facturae",
// shown as "Facturae"). The component registry knows them by kind and by programmatic
// identifier from the start; the installation's setup lists them in the machine's settings
// file (InstalledComponents) so that the link dialog offers them.

#include <string>

namespace ShippedComponents {

constexpr const char* kFtpProgId = "VarnOutput.Ftp";
constexpr const char* kFtpKey = "Servidor FTP";
constexpr const char* kMFilesProgId = "VarnOutput.MFiles";
constexpr const char* kMFilesKey = "M-FILES";
constexpr const char* kFacturaeProgId = "VarnConverter.Facturae";
constexpr const char* kFacturaeKey = "Facturae";

// Registers the kinds and identifiers with OutputComponentRegistry (again after Unregister).
void Register();
// Adds them to the installed-components list of that settings file; false when it cannot be
// written.
bool List(const std::string& settings_file);

}  // namespace ShippedComponents
