#pragma once
// The output modules and converters installed on this machine, as the machine's settings file
// lists them: one sub-key per component under "Software\Varnex\OutputConverter" and
// "Software\Varnex\OutputModule", named as the component is shown, whose default value is
// its programmatic identifier. The setup fills the list for what ships. Also the rules the
// link dialog follows when it offers them below a converter.

#include <string>
#include <vector>

struct InstalledComponent {
  std::string key;     // the sub-key's name: the component's name
  std::string progid;  // "" when the default value is missing or no text
};

class InstalledComponents {
 public:
  static constexpr const char* kConverterKey = "Software\\Varnex\\OutputConverter";
  static constexpr const char* kModuleKey = "Software\\Varnex\\OutputModule";

  // The listed components in key order, the ones never offered left out.
  static std::vector<InstalledComponent> Converters();
  static std::vector<InstalledComponent> Modules();
  // Converters of the core's own root chain and the retired document library module.
  static bool IsOfferedConverter(const std::string& progid);
  static bool IsOfferedModule(const std::string& key);
  // True when one of `input_formats` equals one of `output_formats` exactly (both
  // ","-separated lists, split with SplitString).
  static bool AcceptsAny(const std::string& output_formats, const std::string& input_formats);
  // The instance name of a component linked below `parent`: "<parent> <a> <key>" ("a" as the
  // session's language gives it), with "_" appended until no name of `taken` equals it.
  static std::string LinkedName(const std::string& parent, const std::string& a, const std::string& key,
                                const std::vector<std::string>& taken);

 private:
  static std::vector<InstalledComponent> Listed(const char* key);
};
