/*
 * Ties the panel's late-bound method names to numeric ids in a single table, built on the first
 * call and handed out by reference after that.
 */
#include "ZuriGridPanelDispatch.h"

using platform::DISPATCH_METHOD;
using platform::DispatchRow;
using I = IZuriGridPanel;

const platform::CDispatchTable<IZuriGridPanel>& ZuriGridPanelDispatchTable() {
  // The ids are written out because they have gaps (3 to 8, 10 to 13). Late binding calls by
  // number, so renumbering a row would break a caller that kept the old id.
  static const platform::CDispatchTable<IZuriGridPanel> table({
      DispatchRow<&I::OpenConfig>("OpenConfig", 1, DISPATCH_METHOD),
      DispatchRow<&I::SaveConfig>("SaveConfig", 2, DISPATCH_METHOD),
      DispatchRow<&I::InitState>("InitState", 3, DISPATCH_METHOD),
      DispatchRow<&I::LoadData>("LoadData", 8, DISPATCH_METHOD),
      DispatchRow<&I::SaveData>("SaveData", 9, DISPATCH_METHOD),
      DispatchRow<&I::Close>("Close", 10, DISPATCH_METHOD),
      DispatchRow<&I::SetDocument>("SetDocument", 13, DISPATCH_METHOD),
      DispatchRow<&I::SetPageInfo>("SetPageInfo", 14, DISPATCH_METHOD),
      DispatchRow<&I::GetDefinitionFile>("GetDefinitionFile", 16, DISPATCH_METHOD),
      DispatchRow<&I::GetDataFile>("GetDataFile", 17, DISPATCH_METHOD),
      DispatchRow<&I::SetModuleName>("SetModuleName", 20, DISPATCH_METHOD),
  });
  return table;
}
