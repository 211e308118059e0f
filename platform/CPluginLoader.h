#pragma once
// Creates plug-in objects by class id. The library comes from the settings files (the user's
// first, then the machine's, as the merged classes view reads them), else it is the named
// library beside the program.

#include <optional>
#include <string>
#include <string_view>

#include "CPluginPtr.h"

namespace platform {

template <class T>
struct CPluginResult {
  CPluginPtr<T> object;
  HRESULT code = S_OK;
  std::string error;  // empty on success
  explicit operator bool() const { return static_cast<bool>(object); }
};

class CPluginLoader {
 public:
  struct Places {
    std::string userSettings;
    std::string machineSettings;
    std::string programFolder;
  };

  // The settings files of UserSettingsPath() and MachineSettingsPath(), the program's folder.
  CPluginLoader();
  explicit CPluginLoader(Places places);

  // The library registered for clsid, or nullopt; an unreadable settings file sets error.
  std::optional<std::string> RegisteredLibrary(std::string_view clsid, std::string& error) const;

  // The class id registered for a programmatic identifier ("Library.Class.1"), without
  // braces, or nullopt; an unreadable settings file sets error.
  std::optional<std::string> ClassIdOfProgId(std::string_view progId, std::string& error) const;

  // The object of the class registered for progId answering interface iid. A host that knows
  // its own class passes its id as knownClsid: it is used when progId is not registered.
  template <class T>
  CPluginResult<T> CreateByProgId(std::string_view progId, std::string_view iid, std::string_view knownClsid,
                                  std::string_view fallbackLibrary) const {
    std::string error;
    std::optional<std::string> clsid = ClassIdOfProgId(progId, error);
    if (!clsid && error.empty() && !knownClsid.empty()) clsid = std::string(knownClsid);
    if (!clsid) {
      if (error.empty()) error = "ProgID " + std::string(progId) + " is not registered";
      return CPluginResult<T>{{}, REGDB_E_CLASSNOTREG, std::move(error)};
    }
    return Create<T>(*clsid, iid, fallbackLibrary);
  }

  // The object of class clsid answering interface iid (T must be that interface).
  template <class T>
  CPluginResult<T> Create(std::string_view clsid, std::string_view iid, std::string_view fallbackLibrary) const {
    Created made = CreateRaw(clsid, iid, fallbackLibrary);
    CPluginResult<T> result{{}, made.code, std::move(made.error)};
    // The object was asked for iid, so the reference it gave is a T.
    if (made.object) result.object = CPluginPtr<T>::Adopt(static_cast<T*>(made.object), std::move(made.library));
    return result;
  }

 private:
  // One owned reference in object on success.
  struct Created {
    void* object = nullptr;
    std::shared_ptr<CPluginLibrary> library;
    HRESULT code = S_OK;
    std::string error;
  };

  std::optional<std::string> SettingsValue(const std::string& key, std::string& error) const;
  Created CreateRaw(std::string_view clsid, std::string_view iid, std::string_view fallbackLibrary) const;
  std::optional<std::string> LibraryFor(std::string_view clsid, std::string_view fallbackLibrary, Created& made) const;

  Places places_;
};

}  // namespace platform
