/*
 * Reads the component lists from the local machine's registry branch and applies the rules for
 * offering and naming them. Listed does the reading for both kinds, and Converters and Modules
 * then drop the entries that are not offered. AcceptsAny and LinkedName work on their arguments
 * alone.
 */
#include "InstalledComponents.h"

#include <common/CRegistryKey.h>
#include <common/TextUtils.h>

#include <algorithm>

namespace {

std::vector<std::string> Formats(const std::string& list) {
  std::vector<std::string> formats;
  SplitString(",", list, formats);
  return formats;
}

std::string DefaultText(const std::string& path) {
  CRegistryKey key;
  key.root = HKEY_LOCAL_MACHINE;
  // A key that cannot be opened gives the same empty text as a missing default value, so the
  // component is still listed.
  if (!key.OpenSubKey(path, false)) return {};
  return key.ReadString("", "");
}

}  // namespace

std::vector<InstalledComponent> InstalledComponents::Listed(const char* path) {
  std::vector<InstalledComponent> listed;
  CRegistryKey key;
  key.root = HKEY_LOCAL_MACHINE;
  if (!key.OpenSubKey(path, false)) return listed;
  std::string name;
  // The count of sub-keys is not asked for. The loop ends at the first index for which no name
  // comes back.
  for (int index = 0; key.GetSubKeyName(true, index, name); ++index)
    listed.push_back({name, DefaultText(std::string(path) + "\\" + name)});
  key.Reset();
  return listed;
}

bool InstalledComponents::IsOfferedConverter(const std::string& progid) {
  return progid != "VarnConvVarnex.Varn_conv_Varnex" && progid != "VarnConvVarnex.Varn_conv_jpg";
}

bool InstalledComponents::IsOfferedModule(const std::string& key) { return key != "SharePoint2010"; }

std::vector<InstalledComponent> InstalledComponents::Converters() {
  std::vector<InstalledComponent> listed = Listed(kConverterKey);
  std::erase_if(listed, [](const InstalledComponent& c) { return !IsOfferedConverter(c.progid); });
  return listed;
}

std::vector<InstalledComponent> InstalledComponents::Modules() {
  std::vector<InstalledComponent> listed = Listed(kModuleKey);
  std::erase_if(listed, [](const InstalledComponent& c) { return !IsOfferedModule(c.key); });
  return listed;
}

bool InstalledComponents::AcceptsAny(const std::string& output_formats, const std::string& input_formats) {
  const std::vector<std::string> accepted = Formats(output_formats);
  // One common format is enough: "tif,pdf" and "pdf,jpg" match through "pdf". The comparison is
  // case-sensitive, and an empty result from either split gives false.
  for (const std::string& format : Formats(input_formats))
    if (std::find(accepted.begin(), accepted.end(), format) != accepted.end()) return true;
  return false;
}

std::string InstalledComponents::LinkedName(const std::string& parent, const std::string& a, const std::string& key,
                                            const std::vector<std::string>& taken) {
  // If "A to B" and "A to B_" are both taken, the result is "A to B__".
  std::string name = parent + " " + a + " " + key;
  while (std::find(taken.begin(), taken.end(), name) != taken.end()) name += "_";
  return name;
}
