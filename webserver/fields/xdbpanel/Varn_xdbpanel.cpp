// The exports of libVarn_xdbpanel.so: the panel component "Cvarn_xdbPanel.1".

#include <platform/CPluginModule.h>
#include <platform/PluginExports.h>

#include "CXdbPanel.h"

namespace {

class Varn_xdbpanelModule : public platform::CPluginModule {
 public:
  // The class entry ties the program id to the factory that creates CXdbPanel; the library entry
  // names the interface it offers.
  Varn_xdbpanelModule()
      : CPluginModule(
            {{CLSID_XdbPanel, "Cvarn_xdbPanel Class", "Both", &platform::CreateObject<CXdbPanel>, kXdbPanelProgId}},
            {LIBID_Varn_xdbpanelLib, "Varn_xdbpanelLib", "1.0", 0x409, {{IID_IXdbPanel, "IXdbPanel"}}}) {}
};

}  // namespace

// Built on the first call and then shared by the exported functions.
Varn_xdbpanelModule& TheModule() {
  static Varn_xdbpanelModule module;
  return module;
}

VARN_PLUGIN_DEFINE_EXPORTS(TheModule)
