#pragma once
// The module of the capture-table library: its four classes (one per table of a job, with the
// ProgIDs "varn_xaccgridPanel.1" to "varn_xaccgridPanel.4"), its type library and its lock
// count. The library's exports answer through TheModule().

#include <platform/CPluginModule.h>

class Cvarn_xaccgridModule : public platform::CPluginModule {
 public:
  Cvarn_xaccgridModule();
};

Cvarn_xaccgridModule& TheModule();
