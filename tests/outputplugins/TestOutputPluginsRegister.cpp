/*
 * Writes the settings entries through which the test library's components are found, and adds or
 * removes the one for the document server. One static component list drives the registration and
 * also supplies the ids of the library's own class table. Each registering function makes its
 * changes inside a single Update call and returns its result.
 */
#include "TestOutputPlugins.h"

#include <common/CSettingsFile.h>
#include <platform/IMFilesServer.h>
#include <platform/PluginRegistryKeys.h>

namespace test_output_plugins {

const std::vector<TestComponent>& Components() {
  static const std::vector<TestComponent> components = {
      {"Conversor PDF", "VarnTest.ConvPdf.1", "6A1C0F10-5B1E-4C2A-9E01-0000000000A1", true},
      {"Conversor texto", "VarnTest.ConvText.1", "6A1C0F10-5B1E-4C2A-9E01-0000000000A2", true},
      {"Conversor espaciado", "VarnTest.ConvSpaced.1", "6A1C0F10-5B1E-4C2A-9E01-0000000000A3", true},
      {"Conversor jpg", "VarnConvVarnex.Varn_conv_jpg", "6A1C0F10-5B1E-4C2A-9E01-0000000000A4", true},
      {"Carpeta", "VarnTest.OutFolder.1", "6A1C0F10-5B1E-4C2A-9E01-0000000000B1", false},
      {"SharePoint2010", "VarnTest.OutFolder.1", "6A1C0F10-5B1E-4C2A-9E01-0000000000B1", false},
  };
  return components;
}

bool Register(const std::string& settings_file, const std::string& library_path) {
  return CSettingsFile(settings_file).Update([&](CSettingsFile& file) {
    // Three links per component: programmatic id to class id in braces, class id to library, list
    // key to programmatic id. The last two components share both ids, so the second repeats the
    // first two values and adds only its own list key.
    for (const TestComponent& c : Components()) {
      file.SetValue(platform::ProgIdClassKey(c.progid), "", {REG_SZ, std::string("{") + c.clsid + "}"});
      file.SetValue(platform::InprocServerKey(c.clsid), "", {REG_SZ, library_path});
      const std::string list = c.converter ? "Software\\Varnex\\OutputConverter\\" : "Software\\Varnex\\OutputModule\\";
      file.SetValue(list + c.key, "", {REG_SZ, c.progid});
    }
  });
}

bool RegisterMFilesServer(const std::string& settings_file, const std::string& library_path, bool registered) {
  return CSettingsFile(settings_file).Update([&](CSettingsFile& file) {
    const std::string key = platform::InprocServerKey(platform::CLSID_MFilesServerApplication);
    if (registered)
      file.SetValue(key, "", {REG_SZ, library_path});
    else
      file.RemoveKey(key);
  });
}

}  // namespace test_output_plugins
