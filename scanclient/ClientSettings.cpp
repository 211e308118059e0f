/*
 * Reads and writes the client's values in the user's settings file. Each call works on a fresh
 * CSettingsFile, so no settings are cached here between calls. On reading, a file that does not
 * load and a value that is not there look the same: the result is empty.
 */
#include "ClientSettings.h"

#include <common/CSettingsFile.h>

namespace {

constexpr char kRoot[] = "Software\\Varnex\\Varn_webclient";

}  // namespace

const std::vector<std::string>& ClientSettings::OptionNames() {
  // The depth is kept too: scanners without a line-art mode give 1-bit pages as grey at depth 1.
  static const std::vector<std::string> names = {"mode", "depth", "resolution", "source"};
  return names;
}

std::string ClientSettings::ScannerKey(const std::string& productName) {
  std::string name = productName;
  // A key separator in a product name would name another key.
  for (char& c : name)
    if (c == '\\') c = '_';
  // A scanner named "A\B" gets the key ending in "\Scanners\A_B", and so shares it with one really
  // named "A_B".
  return std::string(kRoot) + "\\Scanners\\" + name;
}

std::string ClientSettings::Read(const std::string& key, const std::string& name) {
  CSettingsFile file(UserSettingsPath());
  if (!file.Load()) return {};
  auto value = file.GetValue(key, name);
  return value ? value->data : std::string();
}

std::string ClientSettings::DefaultScanner() { return Read(kRoot, "DefaultScanner"); }

std::string ClientSettings::ImageFile() { return Read(kRoot, "ImageFile"); }

ScannerOptions ClientSettings::Options(const std::string& productName) {
  CSettingsFile file(UserSettingsPath());
  ScannerOptions options;
  if (!file.Load()) return options;
  for (const std::string& name : OptionNames()) {
    auto value = file.GetValue(ScannerKey(productName), name);
    // An empty value counts as not set, so its option is left out of the list.
    if (value && !value->data.empty()) options.emplace_back(name, value->data);
  }
  return options;
}

bool ClientSettings::SaveOptions(const std::string& productName, const ScannerOptions& options) {
  CSettingsFile file(UserSettingsPath());
  return file.Update([&](CSettingsFile& settings) {
    // Only the options passed in are written; nothing here removes one left out.
    for (const auto& [name, value] : options) settings.SetValue(ScannerKey(productName), name, {REG_SZ, value});
  });
}

bool ClientSettings::UsesMemoryTransfer(const std::string& productName) {
  // The comparison is exact: "Memory" or a missing value gives the whole-page transfer.
  return Read(ScannerKey(productName), "Transfer") == "memory";
}
