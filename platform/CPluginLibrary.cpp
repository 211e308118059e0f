/*
 * Loads plug-in libraries with dlopen and forwards calls to their exports, which are looked up by
 * name at each call. Open hands out one shared holder per canonical path, found through a
 * process-wide map under a mutex. When the last holder goes, the destructor asks the library
 * before closing it.
 */
#include "CPluginLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Libraries loaded by this process, by canonical path, so that objects share one holder.
struct LoadedLibraries {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<CPluginLibrary>> byPath;
};

LoadedLibraries& Loaded() {
  static LoadedLibraries loaded;
  return loaded;
}

std::string LastLoadError() {
  const char* text = ::dlerror();
  return text ? text : "unknown error";
}

}  // namespace

CPluginLibrary::CPluginLibrary(OpenKey, std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}

// A library without DllCanUnloadNow answers S_FALSE here, so it stays loaded.
CPluginLibrary::~CPluginLibrary() {
  if (CanUnloadNow() == S_OK) ::dlclose(handle_);
}

std::shared_ptr<CPluginLibrary> CPluginLibrary::Open(const std::string& path, std::string& error) {
  std::error_code ec;
  // Different spellings of one path, or a link to it, must give the same map key.
  std::string key = std::filesystem::weakly_canonical(path, ec).string();
  if (ec) key = path;
  LoadedLibraries& loaded = Loaded();
  std::lock_guard lock(loaded.mutex);
  // The lock is held until the new holder is stored, so two threads opening one path cannot create
  // two.
  if (auto existing = loaded.byPath[key].lock()) return existing;
  // RTLD_NOW makes unresolved functions fail here, not at a later call; RTLD_LOCAL keeps the
  // equally named exports of different plug-ins apart.
  void* handle = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    error = "cannot load " + key + ": " + LastLoadError();
    return nullptr;
  }
  // GetClassObject calls this export without a null test, so Open must refuse a library that lacks
  // it.
  if (!::dlsym(handle, "DllGetClassObject")) {
    error = key + " has no DllGetClassObject";
    ::dlclose(handle);
    return nullptr;
  }
  auto library = std::make_shared<CPluginLibrary>(OpenKey{}, key, handle);
  loaded.byPath[key] = library;
  return library;
}

template <class Fn>
Fn CPluginLibrary::Export(const char* name) const {
  return reinterpret_cast<Fn>(::dlsym(handle_, name));
}

HRESULT CPluginLibrary::GetClassObject(std::string_view clsid, std::string_view iid, void** object) const {
  // The exports take C strings, and a string_view need not end in a null character.
  const std::string clsidText(clsid), iidText(iid);
  return Export<DllGetClassObjectFn>("DllGetClassObject")(clsidText.c_str(), iidText.c_str(), object);
}

HRESULT CPluginLibrary::CanUnloadNow() const {
  auto fn = Export<DllCanUnloadNowFn>("DllCanUnloadNow");
  return fn ? fn() : S_FALSE;
}

HRESULT CPluginLibrary::RegisterServer() const {
  auto fn = Export<DllRegisterServerFn>("DllRegisterServer");
  return fn ? fn() : E_FAIL;
}

HRESULT CPluginLibrary::UnregisterServer() const {
  auto fn = Export<DllUnregisterServerFn>("DllUnregisterServer");
  return fn ? fn() : E_FAIL;
}

HRESULT CPluginLibrary::Install(bool install, const std::string& commandLine) const {
  auto fn = Export<DllInstallFn>("DllInstall");
  return fn ? fn(install ? 1 : 0, commandLine.c_str()) : E_FAIL;
}

}  // namespace platform
