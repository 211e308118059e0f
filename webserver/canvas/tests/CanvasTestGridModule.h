#pragma once
// A capture-table module of the canvas's test server (tests only): it links itself to a canvas
// through the canvas's viewer bridge as the real modules do, answers "xgrid_webdraw" with one
// table of two columns, "xgrid_getalias" with its alias and "xgrid_getcolumn" with its column
// records, and records every action code it is sent.

#include <core/xls/varn_linkmodule_action.h>

#include <string>
#include <vector>

class IQmvViewerBridge;

class CanvasTestGridModule {
 public:
  static constexpr const char* kGuid = "{7E57C0DE-0000-4000-8000-000000000001}";
  static constexpr const char* kTable = "GRID-1";

  CanvasTestGridModule();

  // Hands the bridge this module's callbacks and itself as the reference object.
  void LinkTo(IQmvViewerBridge& bridge);

  const std::vector<std::string>& codes() const { return codes_; }

 private:
  static unsigned int Message(void* action, void* message, void* reference);
  static unsigned int Paint(void*, void*, void*, double, void*, void*, void*);
  unsigned int Handle(varn_linkmodule_action& action);

  std::vector<std::string> codes_;
  varn_linkmodule_column columns_[2];
};
