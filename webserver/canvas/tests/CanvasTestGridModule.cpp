/*
 * Stands in for a table module by answering a canvas's action messages with fixed data. LinkTo
 * registers the static callbacks with this object as their reference, and Message uses that
 * reference to get back to Handle.
 */
#include "CanvasTestGridModule.h"

#include <viewerbridge/IQmvViewerBridge.h>

#include <cstdint>

CanvasTestGridModule::CanvasTestGridModule() {
  columns_[0].field_name = "Concepto";
  columns_[1].field_name = "Importe";
}

// The bridge takes callbacks and object as plain integers, so this object must outlive its use of
// the link.
void CanvasTestGridModule::LinkTo(IQmvViewerBridge& bridge) {
  short result = 0;
  bridge.LinkModule(kGuid, reinterpret_cast<std::intptr_t>(&Paint), reinterpret_cast<std::intptr_t>(&Message), 0, 0,
                    reinterpret_cast<std::intptr_t>(this), result);
}

unsigned int CanvasTestGridModule::Message(void* action, void*, void* reference) {
  return static_cast<CanvasTestGridModule*>(reference)->Handle(*static_cast<varn_linkmodule_action*>(action));
}

unsigned int CanvasTestGridModule::Paint(void*, void*, void*, double, void*, void*, void*) { return 0; }

// One table at (650,100)-(950,500) pixels with a 60-pixel header and two columns.
unsigned int CanvasTestGridModule::Handle(varn_linkmodule_action& action) {
  codes_.push_back(action.code);
  if (action.code == "xgrid_getalias") {
    action.reply = "Lineas";
    return 1;
  }
  if (action.code == "xgrid_getcolumn") {
    // "C2" gives 1, "C1" gives 0 and other ids -1, which is answered with a null column but still
    // reported as handled.
    const int index = action.argument1 == "C2" ? 1 : action.argument1 == "C1" ? 0 : -1;
    action.param = index < 0 ? 0 : reinterpret_cast<std::intptr_t>(&columns_[index]);
    return 1;
  }
  if (action.code != "xgrid_webdraw") return action.code == "set_indexmode" || action.code == "xgrid_rowsregen";
  varn_linkmodule_draw_item table;
  table.id = kTable;
  table.title = "Lineas";
  table.x = 650, table.y = 100, table.width = 300, table.height = 400, table.header_height = 60;
  table.columns = {{"C1", 150, "Concepto", 0, 0}, {"C2", 300, "Importe", 1, 0}};
  // The first row starts at 160, the table's y of 100 plus its header of 60.
  table.rows = {{160, 260, 1}, {260, 360, 0}};
  action.draw_items.push_back(table);
  return 1;
}
