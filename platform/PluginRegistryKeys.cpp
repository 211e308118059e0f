/*
 * Builds registry paths by appending to shorter ones: each deeper key calls the function for its
 * parent, so a change to a parent's layout moves its children too. Ids pass through BracedId, so
 * any spelling of an id gives the same key, while ProgIDs and versions go in unchanged.
 */
#include "PluginRegistryKeys.h"

#include <cstdio>

#include <common/GuidString.h>

namespace platform {

namespace {

constexpr char kClasses[] = "Software\\Classes\\";

}  // namespace

std::string ClassKey(std::string_view clsid) { return std::string(kClasses) + "CLSID\\" + BracedId(clsid); }

std::string InprocServerKey(std::string_view clsid) { return ClassKey(clsid) + "\\InprocServer32"; }

std::string ProgIdKey(std::string_view progId) { return std::string(kClasses) + std::string(progId); }

std::string ProgIdClassKey(std::string_view progId) { return ProgIdKey(progId) + "\\CLSID"; }

std::string TypeLibraryKey(std::string_view libid) { return std::string(kClasses) + "TypeLib\\" + BracedId(libid); }

std::string TypeLibraryVersionKey(std::string_view libid, std::string_view version) {
  return TypeLibraryKey(libid) + "\\" + std::string(version);
}

std::string TypeLibraryFileKey(std::string_view libid, std::string_view version, uint32_t locale) {
  char localeText[16];
  // Lower-case hex without prefix or padding: locale 1033 gives "409".
  std::snprintf(localeText, sizeof localeText, "%x", locale);
  return TypeLibraryVersionKey(libid, version) + "\\" + localeText + "\\linux64";
}

std::string InterfaceKey(std::string_view iid) { return std::string(kClasses) + "Interface\\" + BracedId(iid); }

}  // namespace platform
