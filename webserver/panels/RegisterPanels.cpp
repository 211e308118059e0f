#include "RegisterPanels.h"

#include "qmk_master_panel.h"

void RegisterPanels() {
  qmk_register_side_panel(qmk_side_panel_kind::master_key, [] { return std::make_unique<qmk_master_panel>(); });
}
