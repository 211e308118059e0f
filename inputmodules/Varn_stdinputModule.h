#pragma once
// The plug-in module of libVarn_stdinput.so: the files module (10001) and the PDF module
// (10005), each registered under its class id and its programmatic identifier.

#include <platform/CPluginModule.h>

class Varn_stdinputModule : public platform::CPluginModule {
 public:
  Varn_stdinputModule();
};

Varn_stdinputModule& TheModule();
