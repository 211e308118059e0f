#pragma once
// The client's own settings in the user's settings file, key "Software\Varnex\Varn_webclient":
// "DefaultScanner" (the product name of the default scanner), "ImageFile" (what "/imgread"
// serves), and per scanner ("Scanners\<product name>") the SANE option values it scans with
// and "Transfer" ("memory" for the row-by-row transfer, else the whole-page one).

#include <string>
#include <utility>
#include <vector>

using ScannerOptions = std::vector<std::pair<std::string, std::string>>;

class ClientSettings {
 public:
  // The SANE options kept per scanner, in the order they are applied (the mode first, as it
  // can change what the others allow).
  static const std::vector<std::string>& OptionNames();

  static std::string DefaultScanner();
  static std::string ImageFile();
  // The kept values of OptionNames() that are set, in that order.
  static ScannerOptions Options(const std::string& productName);
  static bool SaveOptions(const std::string& productName, const ScannerOptions& options);
  static bool UsesMemoryTransfer(const std::string& productName);

 private:
  static std::string ScannerKey(const std::string& productName);
  static std::string Read(const std::string& key, const std::string& name);
};
