#pragma once
// One loaded plug-in library and its exports. Every object made from it holds it, so it
// stays loaded while they live; when the last holder goes it is unloaded only if the library
// agrees (DllCanUnloadNow), since a module may still hold references the host never saw.

#include <memory>
#include <string>
#include <string_view>

#include "PluginExports.h"

namespace platform {

class CPluginLibrary {
  struct OpenKey {};  // only Open constructs a library

 public:
  // The library at path, shared with every earlier holder of the same file; null with error
  // set when it cannot be loaded or lacks DllGetClassObject.
  static std::shared_ptr<CPluginLibrary> Open(const std::string& path, std::string& error);
  CPluginLibrary(OpenKey, std::string path, void* handle);
  ~CPluginLibrary();
  CPluginLibrary(const CPluginLibrary&) = delete;
  CPluginLibrary& operator=(const CPluginLibrary&) = delete;

  const std::string& Path() const { return path_; }

  HRESULT GetClassObject(std::string_view clsid, std::string_view iid, void** object) const;
  // A missing optional export answers E_FAIL (S_FALSE for DllCanUnloadNow).
  HRESULT CanUnloadNow() const;
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;
  HRESULT Install(bool install, const std::string& commandLine) const;

 private:
  template <class Fn>
  Fn Export(const char* name) const;

  std::string path_;
  void* handle_;
};

}  // namespace platform
