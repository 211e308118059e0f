#include "Cvarn_xaccgridModule.h"

#include "CZuriGridPanel.h"

#include <core/log/TraceLog.h>

namespace {

template <int N>
platform::PluginClass PanelClass() {
  return {kZuriGridClassIds[N - 1], "varn_xaccgridPanel Class", "Apartment",
          &platform::CreateObject<CZuriGridPanelOf<N>>, kZuriGridProgIds[N - 1]};
}

platform::PluginTypeLibrary PanelTypeLibrary() {
  return {LIBID_varn_xaccgridLib, "varn_xaccgridLib", "1.0", 0x409, {{IID_IZuriGridPanel, "IZuriGridPanel"}}};
}

}  // namespace

// The library carries its own copy of the core: its trace goes to a log file of its own.
Cvarn_xaccgridModule::Cvarn_xaccgridModule()
    : CPluginModule({PanelClass<1>(), PanelClass<2>(), PanelClass<3>(), PanelClass<4>()}, PanelTypeLibrary()) {
  TraceLog::Instance().SetProgram("varn_xaccgrid");
}

Cvarn_xaccgridModule& TheModule() {
  static Cvarn_xaccgridModule module;
  return module;
}
