/*
 * Serves the exports of a plug-in library: it finds class factories, counts what keeps the library
 * loaded, and writes or removes its registration in a settings file. Registration first finds the
 * library's own path, then writes the classes and the type library in two separate updates. The
 * per-user switch chooses the settings file, so it must be set before registering or
 * unregistering. The class table supplies both the creator functions and the registered texts.
 */
#include "CPluginModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include <common/CSettingsFile.h>

#include <common/TextUtils.h>
#include "CClassFactory.h"
#include "PluginRegistryKeys.h"

namespace platform {

namespace {

// Any object of this file: dladdr finds the library that holds it.
const char kAnchor = 0;

constexpr char kClassRoot[] = "Software\\Classes\\CLSID";

SettingsValue Text(std::string_view text) { return {REG_SZ, std::string(text)}; }

}  // namespace

CPluginModule::CPluginModule(std::vector<PluginClass> classes, PluginTypeLibrary typeLibrary)
    : classes_(std::move(classes)), typeLibrary_(std::move(typeLibrary)) {}

// Atomic, because objects on different threads share this one count.
long CPluginModule::Lock() { return ++locks_; }

long CPluginModule::Unlock() { return --locks_; }

long CPluginModule::LockCount() const { return locks_; }

// A snapshot: another thread may take a lock right after the answer.
HRESULT CPluginModule::CanUnloadNow() const { return locks_ == 0 ? S_OK : S_FALSE; }

HRESULT CPluginModule::GetClassObject(std::string_view clsid, std::string_view iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto cls = std::ranges::find_if(classes_, [&](const PluginClass& c) { return SameId(c.clsid, clsid); });
  if (cls == classes_.end()) return CLASS_E_CLASSNOTAVAILABLE;
  // The factory receives the creator of the class found, and as an object of this module it holds
  // a lock while it lives.
  return CreateObject<CClassFactory>(*this, nullptr, iid, object, cls->create);
}

HRESULT CPluginModule::RegisterServer() {
  // The path is found before anything is written, so failing here leaves the settings untouched.
  std::optional<std::string> path = LibraryPath();
  if (!path) return SELFREG_E_CLASS;
  CSettingsFile file(SettingsPath());
  if (!file.Update([&](CSettingsFile& f) {
        for (const PluginClass& cls : classes_) WriteClass(f, cls, *path);
      }))
    return SELFREG_E_CLASS;
  // The classes are already written when this fails; RegisterServer does not take them back,
  // Install does.
  if (!file.Update([&](CSettingsFile& f) { WriteTypeLibrary(f, *path); })) return SELFREG_E_TYPELIB;
  return S_OK;
}

HRESULT CPluginModule::UnregisterServer() {
  CSettingsFile file(SettingsPath());
  HRESULT hr = S_OK;
  if (!file.Update([&](CSettingsFile& f) {
        for (const PluginClass& cls : classes_) {
          f.RemoveKey(ClassKey(cls.clsid));
          if (!cls.progId.empty()) f.RemoveKey(ProgIdKey(cls.progId));
        }
      }))
    hr = SELFREG_E_CLASS;
  // Update stands first in the condition, so the type library is removed even after the classes
  // failed. The first failure decides the result.
  if (!file.Update([&](CSettingsFile& f) { RemoveTypeLibrary(f); }) && hr == S_OK) hr = SELFREG_E_TYPELIB;
  return hr;
}

HRESULT CPluginModule::Install(bool install, std::string_view commandLine) {
  // Set before the branch, because both directions read the switch through SettingsPath.
  // Install(false, "USER") therefore unregisters from the user's file. Other texts leave the
  // switch as it was.
  if (EqualNoCase(commandLine, "user")) SetPerUserRegistration(true);
  if (!install) return UnregisterServer();
  HRESULT hr = RegisterServer();
  if (Failed(hr)) {
    UnregisterServer();  // its own result does not replace the registration's failure
    return hr;
  }
  return S_OK;
}

// Asks the loader which file contains kAnchor, and falls back to the running program when it gets
// no name.
std::optional<std::string> CPluginModule::LibraryPath() {
  Dl_info info{};
  std::string path;
  if (::dladdr(&kAnchor, &info) != 0 && info.dli_fname && *info.dli_fname) path = info.dli_fname;
  std::error_code ec;
  if (path.empty()) path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (path.empty()) return std::nullopt;
  // The loader may report a relative name, but the registered path is read by other processes with
  // other current directories.
  std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  return full.string();
}

std::string CPluginModule::SettingsPath() const { return perUser_ ? UserSettingsPath() : MachineSettingsPath(); }

// The class key is replaced whole, so nothing of an older registration stays behind; the
// "CLSID" key above it is shared with every other class and is never removed.
void CPluginModule::WriteClass(CSettingsFile& file, const PluginClass& cls, const std::string& path) const {
  const std::string key = ClassKey(cls.clsid);
  file.CreateKey(kClassRoot);
  // The removal has to come before the values below, or it would delete them.
  file.RemoveKey(key);
  file.SetValue(key, "", Text(cls.description));
  file.CreateKey(key + "\\Programmable");
  file.SetValue(InprocServerKey(cls.clsid), "", Text(path));
  file.SetValue(InprocServerKey(cls.clsid), "ThreadingModel", Text(cls.threadingModel));
  file.SetValue(key + "\\TypeLib", "", Text(BracedId(typeLibrary_.libid)));
  file.SetValue(key + "\\Version", "", Text(typeLibrary_.version));
  // A class without a ProgID is complete here, and the keys below would have no name.
  if (cls.progId.empty()) return;
  file.SetValue(key + "\\ProgID", "", Text(cls.progId));
  file.RemoveKey(ProgIdKey(cls.progId));
  file.SetValue(ProgIdKey(cls.progId), "", Text(cls.description));
  // Leads from the ProgID back to the class id; CPluginLoader reads it to resolve a ProgID.
  file.SetValue(ProgIdClassKey(cls.progId), "", Text(BracedId(cls.clsid)));
}

// The dispatch tables are compiled into the library, so the library is its own type library.
void CPluginModule::WriteTypeLibrary(CSettingsFile& file, const std::string& path) const {
  const PluginTypeLibrary& lib = typeLibrary_;
  const std::string versionKey = TypeLibraryVersionKey(lib.libid, lib.version);
  file.SetValue(versionKey, "", Text(lib.name));
  file.SetValue(versionKey + "\\FLAGS", "", Text("0"));
  file.SetValue(TypeLibraryFileKey(lib.libid, lib.version, lib.locale), "", Text(path));
  for (const PluginInterface& itf : lib.interfaces) {
    const std::string key = InterfaceKey(itf.iid);
    // Each interface key is replaced whole, whereas the version key above is updated in place.
    file.RemoveKey(key);
    file.SetValue(key, "", Text(itf.name));
    file.SetValue(key + "\\TypeLib", "", Text(BracedId(lib.libid)));
    file.SetValue(key + "\\TypeLib", "Version", Text(lib.version));
  }
}

void CPluginModule::RemoveTypeLibrary(CSettingsFile& file) const {
  const PluginTypeLibrary& lib = typeLibrary_;
  file.RemoveKey(TypeLibraryVersionKey(lib.libid, lib.version));
  // The library's key is shared by its versions: with 1.0 and 2.0 registered, removing 1.0 leaves
  // it in place for 2.0.
  if (file.SubKeys(TypeLibraryKey(lib.libid)).empty()) file.RemoveKey(TypeLibraryKey(lib.libid));
  for (const PluginInterface& itf : lib.interfaces) file.RemoveKey(InterfaceKey(itf.iid));
}

}  // namespace platform
