// The exports of libqmv_viewerinterface.so.

#include <platform/PluginExports.h>

#include "Cqmv_viewerinterfaceModule.h"

using platform::GuardedExport;
using platform::HRESULT;

HRESULT DllCanUnloadNow() {
  return GuardedExport("DllCanUnloadNow", [] { return TheModule().CanUnloadNow(); });
}

HRESULT DllGetClassObject(const char* clsid, const char* iid, void** object) {
  return GuardedExport("DllGetClassObject",
                       [&] { return TheModule().GetClassObject(clsid ? clsid : "", iid ? iid : "", object); });
}

HRESULT DllRegisterServer() {
  return GuardedExport("DllRegisterServer", [] { return TheModule().RegisterServer(); });
}

HRESULT DllUnregisterServer() {
  return GuardedExport("DllUnregisterServer", [] { return TheModule().UnregisterServer(); });
}

HRESULT DllInstall(int install, const char* commandLine) {
  return GuardedExport("DllInstall", [&] { return TheModule().Install(install != 0, commandLine ? commandLine : ""); });
}
