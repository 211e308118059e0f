#include "IVarnInputModule.h"

// The scanner modules (10002, 10006) and the generated-images module (10004) are not built
// on this platform: their identifiers stay known, and their creation fails.
InputModuleType InputModuleOfType(int module_type) {
  switch (module_type) {
    case 10001:
      return {"Varn_stdfiles.VarnInputFiles.1", CLSID_VarnInputFiles};
    case 10002:
      return {"Varn_basictwain.VarnBSTwain.1", ""};
    case 10004:
      return {"Varn_genimages.VarnGenImages.1", ""};
    case 10005:
      return {"Varn_stdPDF.VarnInputPDF.1", CLSID_VarnInputPDF};
    case 10006:
      return {"Varn_BasicTwainv1.VarnBasicTwainv1.1", ""};
    default:
      return {"", ""};
  }
}
