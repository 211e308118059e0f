#pragma once
// The output components that ship with the core: the file transfer output module
// ("varn_out_ftp", shown as "Servidor FTP") and the e-invoice converter ("qmv_conv_facturae",
// shown as "Facturae"). The component registry knows them by kind and by programmatic
// identifier from the start; the installation's setup lists them in the machine's settings
// file (InstalledComponents) so that the link dialog offers them.

#include <string>

namespace ShippedComponents {

constexpr const char* kFtpProgId = "VarnOutput.Ftp";
constexpr const char* kFtpKey = "Servidor FTP";
constexpr const char* kFacturaeProgId = "VarnConverter.Facturae";
constexpr const char* kFacturaeKey = "Facturae";

// Registers both kinds and identifiers with OutputComponentRegistry (again after Unregister).
void Register();
// Adds both to the installed-components list of that settings file; false when it cannot be
// written.
bool List(const std::string& settings_file);

}  // namespace ShippedComponents
