#pragma once
// The C entry points of a plug-in library, found by the loader with dlsym. A plug-in defines
// them over its CPluginModule (inside GuardedExport, so that no exception leaves the library)
// and links with PluginExports.map, which keeps every other symbol inside the library.

#include <cstdio>
#include <exception>
#include <new>

#include "PluginTypes.h"

#define VARN_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

VARN_PLUGIN_EXPORT platform::HRESULT DllCanUnloadNow();
VARN_PLUGIN_EXPORT platform::HRESULT DllGetClassObject(const char* clsid, const char* iid, void** object);
VARN_PLUGIN_EXPORT platform::HRESULT DllRegisterServer();
VARN_PLUGIN_EXPORT platform::HRESULT DllUnregisterServer();
// install nonzero registers, zero unregisters; commandLine may be null.
VARN_PLUGIN_EXPORT platform::HRESULT DllInstall(int install, const char* commandLine);

namespace platform {

using DllCanUnloadNowFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const char*, const char*, void**);
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllInstallFn = HRESULT (*)(int, const char*);

template <class Body>
HRESULT GuardedExport(const char* name, Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return E_FAIL;
  }
}

}  // namespace platform

// Defines the five exports of a plug-in library over the CPluginModule that `module()` gives
// (one library, one module).
#define VARN_PLUGIN_DEFINE_EXPORTS(module)                                                                          \
  platform::HRESULT DllCanUnloadNow() {                                                                             \
    return platform::GuardedExport("DllCanUnloadNow", [] { return module().CanUnloadNow(); });                      \
  }                                                                                                                 \
  platform::HRESULT DllGetClassObject(const char* clsid, const char* iid, void** object) {                          \
    return platform::GuardedExport(                                                                                 \
        "DllGetClassObject", [&] { return module().GetClassObject(clsid ? clsid : "", iid ? iid : "", object); });  \
  }                                                                                                                 \
  platform::HRESULT DllRegisterServer() {                                                                           \
    return platform::GuardedExport("DllRegisterServer", [] { return module().RegisterServer(); });                  \
  }                                                                                                                 \
  platform::HRESULT DllUnregisterServer() {                                                                         \
    return platform::GuardedExport("DllUnregisterServer", [] { return module().UnregisterServer(); });              \
  }                                                                                                                 \
  platform::HRESULT DllInstall(int install, const char* commandLine) {                                              \
    return platform::GuardedExport("DllInstall",                                                                    \
                                   [&] { return module().Install(install != 0, commandLine ? commandLine : ""); }); \
  }
