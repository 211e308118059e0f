#pragma once
// The module of the viewer bridge library: its one class, its type library and its lock
// count. The library's exports answer through TheModule(). Its application id
// (APPID_qmv_viewerinterface) only names the server: the module's own registration is empty.

#include <platform/CPluginModule.h>

class Cqmv_viewerinterfaceModule : public platform::CPluginModule {
 public:
  Cqmv_viewerinterfaceModule();
};

Cqmv_viewerinterfaceModule& TheModule();
