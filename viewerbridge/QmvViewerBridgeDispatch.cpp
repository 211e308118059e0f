/*
 * Ties each late-bound name and dispatch id to a member function of the bridge interface, which is
 * how Invoke calls reach the same code as direct calls. A property takes two rows with the same
 * name and id, told apart by the get or put flag. The ids are what callers pass to Invoke, so
 * changing one breaks callers that hold it, even though lookups by name would still work.
 */
#include "QmvViewerBridgeDispatch.h"

using platform::DISPATCH_METHOD;
using platform::DISPATCH_PROPERTYGET;
using platform::DISPATCH_PROPERTYPUT;
using platform::DispatchRow;
using I = IQmvViewerBridge;

// CQmvViewerBridge passes this function's address as a template argument, so its signature has to
// match what CDispatchImpl expects.
const platform::CDispatchTable<IQmvViewerBridge>& QmvViewerBridgeDispatchTable() {
  // Built once, on the first call, and shared by all bridges; it holds no object state. Ids do not
  // follow the row order: LinkModule is 38 but stands after UpdateControl, 44.
  static const platform::CDispatchTable<IQmvViewerBridge> table({
      DispatchRow<&I::get_Zoom>("Zoom", 4, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_Zoom>("Zoom", 4, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_PositionXmm>("PositionXmm", 5, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_PositionXmm>("PositionXmm", 5, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_PositionYmm>("PositionYmm", 6, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_PositionYmm>("PositionYmm", 6, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_AnimRate>("AnimRate", 28, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_AnimRate>("AnimRate", 28, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_ShowLabels>("ShowLabels", 36, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_ShowLabels>("ShowLabels", 36, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_xResolution>("xResolution", 41, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_xResolution>("xResolution", 41, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_yResolution>("yResolution", 42, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_yResolution>("yResolution", 42, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::get_ShowText>("ShowText", 47, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_ShowText>("ShowText", 47, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::ZoomWidth>("ZoomWidth", 8, DISPATCH_METHOD),
      DispatchRow<&I::UnlinkModule>("UnlinkModule", 39, DISPATCH_METHOD),
      DispatchRow<&I::ModuleControlMode>("ModuleControlMode", 40, DISPATCH_METHOD),
      DispatchRow<&I::GetHOCRPointer>("GetHOCRPointer", 43, DISPATCH_METHOD),
      DispatchRow<&I::UpdateControl>("UpdateControl", 44, DISPATCH_METHOD),
      DispatchRow<&I::LinkModule>("LinkModule", 38, DISPATCH_METHOD),
      DispatchRow<&I::GetActiveControlModule>("GetActiveControlModule", 45, DISPATCH_METHOD),
      DispatchRow<&I::checkobj>("checkobj", 101, DISPATCH_METHOD),
      DispatchRow<&I::get_checkprop>("checkprop", 102, DISPATCH_PROPERTYGET),
      DispatchRow<&I::put_checkprop>("checkprop", 102, DISPATCH_PROPERTYPUT),
      DispatchRow<&I::GetLinkedGuid>("GetLinkedGuid", 103, DISPATCH_METHOD),
      DispatchRow<&I::GetLinkedCB>("GetLinkedCB", 104, DISPATCH_METHOD),
      DispatchRow<&I::updateinfo>("updateinfo", 105, DISPATCH_METHOD),
  });
  return table;
}
