/*
 * Turns a class id or ProgID into a live object. A settings lookup gives the library path,
 * CPluginLibrary opens it, and its class factory creates the object, which is returned together
 * with the library that holds its code. Each step that fails ends the creation with a code and an
 * error text.
 */
#include "CPluginLoader.h"

#include <filesystem>

#include <common/CSettingsFile.h>

#include <common/GuidString.h>
#include "IClassFactory.h"
#include "PluginRegistryKeys.h"

namespace platform {

namespace {

std::string ProgramFolder() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::string CodeText(HRESULT hr) { return " (" + HresultText(hr) + ")"; }

}  // namespace

CPluginLoader::CPluginLoader() : CPluginLoader(Places{UserSettingsPath(), MachineSettingsPath(), ProgramFolder()}) {}

CPluginLoader::CPluginLoader(Places places) : places_(std::move(places)) {}

// The default value of a key, from the user's settings file, then the machine's.
std::optional<std::string> CPluginLoader::SettingsValue(const std::string& key, std::string& error) const {
  // The first non-empty value wins, so a user's entry hides the machine's, and an empty one counts
  // as missing. A file that fails to load ends the search, even if the other file might have the
  // key.
  for (const std::string* path : {&places_.userSettings, &places_.machineSettings}) {
    CSettingsFile file(*path);
    if (!file.Load()) {
      error = "cannot read the settings file " + *path;
      return std::nullopt;
    }
    auto value = file.GetValue(key, "");
    if (value && !value->data.empty()) return value->data;
  }
  return std::nullopt;
}

std::optional<std::string> CPluginLoader::RegisteredLibrary(std::string_view clsid, std::string& error) const {
  return SettingsValue(InprocServerKey(clsid), error);
}

std::optional<std::string> CPluginLoader::ClassIdOfProgId(std::string_view progId, std::string& error) const {
  std::optional<std::string> clsid = SettingsValue(ProgIdClassKey(progId), error);
  if (clsid) return NormalizeId(*clsid);
  return std::nullopt;
}

std::optional<std::string> CPluginLoader::LibraryFor(std::string_view clsid, std::string_view fallbackLibrary,
                                                     Created& made) const {
  std::optional<std::string> registered = RegisteredLibrary(clsid, made.error);
  // An unreadable settings file also stops here: the library beside the program stands in for a
  // missing registration, not for an unknown one. The test relies on made.error being empty on
  // entry.
  if (registered || !made.error.empty()) return registered;
  // With program folder "/opt/app" and fallback "shapes.so" this gives "/opt/app/shapes.so"; an
  // absolute fallback would replace the folder.
  std::filesystem::path beside = std::filesystem::path(places_.programFolder) / fallbackLibrary;
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside.string();
  made.error = "class " + BracedId(clsid) + " is not registered and " + beside.string() + " does not exist";
  return std::nullopt;
}

CPluginLoader::Created CPluginLoader::CreateRaw(std::string_view clsid, std::string_view iid,
                                                std::string_view fallbackLibrary) const {
  Created made;
  std::optional<std::string> path = LibraryFor(clsid, fallbackLibrary, made);
  if (!path) {
    // Also the code for an unreadable settings file; the error text tells the cases apart.
    made.code = REGDB_E_CLASSNOTREG;
    return made;
  }
  std::shared_ptr<CPluginLibrary> library = CPluginLibrary::Open(*path, made.error);
  if (!library) {
    made.code = CO_E_DLLNOTFOUND;
    return made;
  }
  void* raw = nullptr;
  made.code = library->GetClassObject(clsid, IID_IClassFactory, &raw);
  if (Failed(made.code)) {
    made.error = library->Path() + " has no class " + BracedId(clsid) + CodeText(made.code);
    return made;
  }
  auto* factory = static_cast<IClassFactory*>(raw);
  made.code = factory->CreateInstance(nullptr, iid, &made.object);
  // Released on success and failure alike, while the local library still keeps the factory's code
  // loaded.
  factory->Release();
  if (Failed(made.code)) {
    made.error = "class " + BracedId(clsid) + " does not give interface " + BracedId(iid) + CodeText(made.code);
    // Create adopts any non-null object without looking at the code, so a failure must leave null.
    made.object = nullptr;
    return made;
  }
  // Without this the library could be unloaded on return, with the object still in use.
  made.library = std::move(library);
  return made;
}

}  // namespace platform
