#pragma once
// Output components for the tests, as one plug-in library: converters with chosen formats and
// an output module that counts what it got, each with an icon of its own colour. Register()
// writes them into a machine settings file with the installed-components list the link
// dialog reads.

#include <string>
#include <vector>

namespace test_output_plugins {

struct TestComponent {
  const char* key;     // its name under Software\Varnex\Output…
  const char* progid;  // its programmatic identifier
  const char* clsid;
  bool converter;
};

// Converters: "Conversor PDF" (ScannedImageFormat to "PDF,TIFF"), "Conversor texto"
// ("TIFF,PDF" to "TXT"), "Conversor espaciado" ("XML, PDF": no exact "PDF"), the excluded
// "VarnConvVarnex.Varn_conv_jpg" (listed as "Conversor jpg", reads "PDF"); output modules:
// "Carpeta" and the excluded key "SharePoint2010".
const std::vector<TestComponent>& Components();

// Registers the library's classes and the installed-components list in the settings file.
bool Register(const std::string& settings_file, const std::string& library_path);
// Registers the library for the document management server's class id (TestMFilesServer.h),
// or removes that registration.
bool RegisterMFilesServer(const std::string& settings_file, const std::string& library_path, bool registered);

}  // namespace test_output_plugins
