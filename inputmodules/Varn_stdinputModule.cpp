/*
 * Describes the two input classes and their type library to the CPluginModule base, which receives
 * both tables at construction.
 */
#include "Varn_stdinputModule.h"

#include "CFolderInputModule.h"

namespace {

std::vector<platform::PluginClass> Classes() {
  // These programmatic identifiers must equal those of InputModuleOfType, by which hosts ask for
  // the classes.
  return {{CLSID_VarnInputFiles, "VarnInputFiles Class", "Both", &platform::CreateObject<CVarnInputFiles>,
           "Varn_stdfiles.VarnInputFiles.1"},
          {CLSID_VarnInputPDF, "VarnInputPDF Class", "Both", &platform::CreateObject<CVarnInputPDF>,
           "Varn_stdPDF.VarnInputPDF.1"}};
}

platform::PluginTypeLibrary TypeLibrary() {
  return {LIBID_Varn_stdinputLib, "Varn_stdinputLib", "1.0", 0x409, {{IID_IVarnInputModule, "IVarnInputModule"}}};
}

}  // namespace

Varn_stdinputModule::Varn_stdinputModule() : CPluginModule(Classes(), TypeLibrary()) {}

// Built on the first call and shared by later ones.
Varn_stdinputModule& TheModule() {
  static Varn_stdinputModule module;
  return module;
}
