/*
 * Describes the bridge class and its type library to the plugin base class, which receives both
 * when the single module object is constructed.
 */
#include "Cqmv_viewerinterfaceModule.h"

#include "CQmvViewerBridge.h"

namespace {

platform::PluginClass BridgeClass() {
  return {CLSID_QmvViewerBridge, "QmvViewerBridge Class", "Apartment", &platform::CreateObject<CQmvViewerBridge>};
}

platform::PluginTypeLibrary BridgeTypeLibrary() {
  return {LIBID_qmv_viewerinterfaceLib,
          "qmv_viewerinterfaceLib",
          "1.0",
          0x409,
          {{IID_IQmvViewerBridge, "IQmvViewerBridge"}}};
}

}  // namespace

Cqmv_viewerinterfaceModule::Cqmv_viewerinterfaceModule() : CPluginModule({BridgeClass()}, BridgeTypeLibrary()) {}

Cqmv_viewerinterfaceModule& TheModule() {
  // Constructed on the first call, so no other static's initialisation order matters.
  static Cqmv_viewerinterfaceModule module;
  return module;
}
