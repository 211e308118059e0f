#pragma once
// What a plug-in library knows of itself: its classes, its type library, its lock count and
// the per-user switch. The library's exports (PluginExports.h) call these members.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CPluginObject.h"

class CSettingsFile;

namespace platform {

struct PluginClass {
  std::string_view clsid;
  std::string_view description;     // the class key's default value
  std::string_view threadingModel;  // "Apartment", "Both", …
  ObjectCreator create;
  std::string_view progId = {};  // "Library.Class.1", registered when not empty
};

struct PluginInterface {
  std::string_view iid;
  std::string_view name;
};

struct PluginTypeLibrary {
  std::string_view libid;
  std::string_view name;
  std::string_view version;  // "1.0"
  uint32_t locale;           // 0x409
  std::vector<PluginInterface> interfaces;
};

class CPluginModule {
 public:
  CPluginModule(std::vector<PluginClass> classes, PluginTypeLibrary typeLibrary);
  CPluginModule(const CPluginModule&) = delete;
  CPluginModule& operator=(const CPluginModule&) = delete;

  // Objects alive plus server locks; reached from any thread.
  long Lock();
  long Unlock();
  long LockCount() const;

  // DllCanUnloadNow: S_OK at lock count 0, else S_FALSE.
  HRESULT CanUnloadNow() const;
  // DllGetClassObject: the class factory of clsid, answering iid.
  HRESULT GetClassObject(std::string_view clsid, std::string_view iid, void** object);

  // DllRegisterServer / DllUnregisterServer, into the user's settings file when per-user
  // registration is on, else into the machine's.
  HRESULT RegisterServer();
  HRESULT UnregisterServer();
  // DllInstall: "user" (the whole text, any case) turns per-user registration on for the
  // rest of the process; then unregisters, or registers and undoes a failed registration.
  HRESULT Install(bool install, std::string_view commandLine);

  void SetPerUserRegistration(bool perUser) { perUser_ = perUser; }
  bool PerUserRegistration() const { return perUser_; }

  // Full path of the library (or program) that holds this module.
  static std::optional<std::string> LibraryPath();

 private:
  std::string SettingsPath() const;
  void WriteClass(CSettingsFile& file, const PluginClass& cls, const std::string& path) const;
  void WriteTypeLibrary(CSettingsFile& file, const std::string& path) const;
  void RemoveTypeLibrary(CSettingsFile& file) const;

  std::vector<PluginClass> classes_;
  PluginTypeLibrary typeLibrary_;
  std::atomic<long> locks_{0};
  std::atomic<bool> perUser_{false};
};

}  // namespace platform
